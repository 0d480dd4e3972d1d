/* The entry point of a criteria policy library: a shared object CODE.so in
 * the server's policy folder that exports koru_policy_run. The host hands it
 * the module's globals by name ("GLO:STRING" holds the generation concept,
 * "GLO:TIPO_NOM" ... "GLO:ENVIO" the payroll context), the module's
 * procedures by name and the process log. Plain C, so a policy can be built
 * by any compiler. */
#ifndef KORU_POLICY_H_
#define KORU_POLICY_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KORU_POLICY_ABI_VERSION 1
#define KORU_POLICY_ENTRY "koru_policy_run"

struct KoruPolicyHost {
  int abi_version; /* KORU_POLICY_ABI_VERSION */
  void* host;      /* passed back to every call */
  /* Copies the global `name` into `buffer` (NUL-terminated, cut to `size`);
   * answers its full length, or -1 for an unknown global. */
  int (*get_global)(void* host, const char* name, char* buffer, size_t size);
  /* Sets the global `name`; 0 on success, -1 for an unknown global. */
  int (*set_global)(void* host, const char* name, const char* value);
  /* Runs the module's procedure `name` on the policy's thread; answers its
   * GlobalResponse (1 completed, 2 cancelled), or -1 when there is none. */
  int (*call_procedure)(void* host, const char* name);
  /* Adds one line to the process log. */
  void (*log_line)(void* host, const char* line);
};

/* What a policy library exports. Its answer is not examined. */
typedef int (*KoruPolicyRun)(const struct KoruPolicyHost* host);

#ifdef __cplusplus
}
#endif

#endif /* KORU_POLICY_H_ */
