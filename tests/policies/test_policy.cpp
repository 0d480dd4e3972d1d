// A criteria policy for the tests: logs the concept and the batch it was
// handed, and leaves its code in GLO:NMBEMP.
#include <string>

#include "generation/koru_policy.h"

extern "C" int koru_policy_run(const KoruPolicyHost* host) {
  if (host->abi_version != KORU_POLICY_ABI_VERSION) return 1;
  char concept_code[64], batch[16];
  host->get_global(host->host, "GLO:STRING", concept_code, sizeof concept_code);
  host->get_global(host->host, "GLO:ENVIO", batch, sizeof batch);
  host->log_line(host->host,
                 (std::string("POLITICA TPOL CONCEPTO ") + concept_code + " ENVIO " + batch).c_str());
  host->set_global(host->host, "GLO:NMBEMP", "TPOL");
  return 0;
}
