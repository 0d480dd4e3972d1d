/*
 * Mails the pages listed in an index file, or leaves the message as an .eml file when no SMTP
 * server is configured. O_ENVIARMAIL reads the index first, then asks for recipients and subject
 * in MailDialog, then builds one message that goes down either path. The steps before sending
 * report trouble through an empty optional or an empty list, the sending calls through an error
 * text, and Tell shows the outcome to the clerk. Cancelling the dialog ends the call silently.
 */
#include "platform/zeb80/o_enviarmail.h"

#include <fmt/format.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/window_manager.h"
#include "platform/runtime/safe_path.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

struct MailChoices : FieldGroup {
  MailChoices() : FieldGroup("MAIL") {}
  CStringField PARA{this, "PARA", 256};
  CStringField ASUNTO{this, "ASUNTO", 121};
};

// The recipients and the subject; completed only with valid recipients.
class MailDialog : public WindowManager {
 public:
  MailDialog(ThreadContext& thread, std::string subject) : WindowManager(thread, std::string(kMailTitle)) {
    // A proposal that the clerk may edit; subject() returns whatever the field holds at the end.
    choices_.ASUNTO = subject;
  }

  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    w.Add(ControlKind::kPrompt, "?PARA:PROMPT").text = "Para :";
    Control& to = w.Add(ControlKind::kEntry, "?PARA");
    to.use = &choices_.PARA;
    to.picture = "@s255";
    w.Add(ControlKind::kPrompt, "?ASUNTO:PROMPT").text = "Asunto :";
    Control& subject = w.Add(ControlKind::kEntry, "?ASUNTO");
    subject.use = &choices_.ASUNTO;
    subject.picture = "@s120";
    w.Add(ControlKind::kButton, "?OK").text = "&Enviar";
    Control& cancel = w.Add(ControlKind::kButton, "?Cancel");
    cancel.text = "&Cancelar";
    // Cancelling is left to the base class through CancelControl, while "?OK" is recognised by its
    // label in TakeAccepted.
    CancelControl = cancel.id();
    w.Open();
    w.Display();
    return kLevelBenign;
  }

  int TakeAccepted() override {
    if (field() != Feq("?OK")) return WindowManager::TakeAccepted();
    Update();
    // Kept in a member because the caller asks for the recipients after the dialog has ended. If
    // none come out of the text, the dialog stays open with the entry selected.
    recipients_ = report::ParseRecipients(Clip(choices_.PARA.value()));
    if (recipients_.empty()) {
      window().Select(Feq("?PARA"));
      Message(std::string(kMailNoRecipientsText), std::string(kMailCaption), MessageIcon::kExclamation);
      return kLevelNotify;
    }
    // This is the value O_ENVIARMAIL compares with the result of Run; without it the message would
    // not be sent.
    Response = response::kCompleted;
    window().Post(event::kCloseWindow);
    return kLevelBenign;
  }

  const std::vector<std::string>& recipients() const { return recipients_; }
  std::string subject() const { return Clip(choices_.ASUNTO.value()); }

 private:
  MailChoices choices_;
  std::vector<std::string> recipients_;
};

// Returns void so that O_ENVIARMAIL can report and leave in one statement, "return Tell(...)".
void Tell(ThreadContext& thread, std::string text, MessageIcon icon) {
  thread.session().Message(thread, MessageBoxSpec{std::move(text), std::string(kMailCaption), icon});
}

// The page files of the index, each inside the clerk's folder; nullopt with
// `problem` set when the index or a page cannot be used.
std::optional<std::vector<std::filesystem::path>> IndexPages(const MailSetup& setup,
                                                             std::string_view index_file,
                                                             std::string& problem) {
  std::optional<PathInside> index = ResolveInside(setup.clerk_folder, Clip(index_file));
  if (!index) {
    problem = "El nombre de archivo no es válido: " + Clip(index_file);
    return std::nullopt;
  }
  // Opened as binary and split at LF, so lines ending in CR LF keep their CR until it is removed
  // below.
  std::ifstream in(index->resolved, std::ios::binary);
  if (!in) {
    problem = "No se puede leer el archivo " + Clip(index_file);
    return std::nullopt;
  }
  std::vector<std::filesystem::path> pages;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first line is skipped whatever it holds, and so are blank ones. An index of "layout",
    // "p1", "", "p2" gives the pages p1 and p2; an empty index gives an empty list, not nullopt,
    // and the caller has a separate message for that.
    if (first || Blank(line)) {
      first = false;
      continue;
    }
    std::optional<PathInside> page = ResolveInside(setup.clerk_folder, Clip(line));
    // One unusable page rejects the whole index, so a report is not mailed with pages left out.
    if (!page || !std::filesystem::is_regular_file(page->resolved)) {
      problem = "No se encuentra la página " + Clip(line);
      return std::nullopt;
    }
    pages.push_back(std::move(page->resolved));
  }
  return pages;
}

// A new file name in the outbox: the procedure key (letters, digits and "_"
// only) and the time of writing.
std::filesystem::path OutboxFile(const std::filesystem::path& outbox, std::string_view procedure_key) {
  std::string key;
  // The cast is needed because isalnum is undefined for negative char values. A key "FAC/12"
  // becomes "FAC_12".
  for (char c : Clip(procedure_key)) key += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (key.empty()) key = "correo";
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  // The stamp is in UTC, so it can differ from the clerk's clock. gmtime_r fills the local tm
  // instead of a buffer shared between threads.
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::filesystem::path file = outbox / fmt::format("{}-{}.eml", key, stamp);
  // The stamp counts whole seconds, so a second message with the same key in that second gets
  // "-2", the next "-3".
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = outbox / fmt::format("{}-{}-{}.eml", key, stamp, n);
  return file;
}

}  // namespace

report::SmtpSettings ReadSmtpSettings(INIClass& settings) {
  report::SmtpSettings smtp;
  smtp.url = Clip(settings.Fetch(kMailSection, kMailServerEntry));
  smtp.user = Clip(settings.Fetch(kMailSection, kMailUserEntry));
  smtp.from = Clip(settings.Fetch(kMailSection, kMailFromEntry, kMailDefaultFrom));
  // getenv returns null when the variable is unset, and a string must not be assigned from null;
  // the password then keeps its initial value.
  if (const char* password = std::getenv(kMailPasswordVariable)) smtp.password = password;
  return smtp;
}

void O_ENVIARMAIL(ThreadContext& thread, const MailSetup& setup, std::string_view company,
                  std::string_view index_file, std::string_view procedure_key) {
  std::string problem;
  // Read before the dialog opens, so the clerk is not asked for recipients when there is nothing
  // to send.
  std::optional<std::vector<std::filesystem::path>> pages = IndexPages(setup, index_file, problem);
  if (!pages) return Tell(thread, std::string(kMailFailedText) + problem, MessageIcon::kExclamation);
  if (pages->empty()) return Tell(thread, std::string(kMailNoPagesText), MessageIcon::kExclamation);

  std::string subject = Clip(company);
  // The dash appears only between two parts: "Acme" and "INF1" give "Acme - INF1", while an empty
  // company gives "INF1".
  if (!Blank(procedure_key)) subject += (subject.empty() ? "" : " - ") + Clip(procedure_key);
  MailDialog dialog(thread, subject);
  if (dialog.Run() != response::kCompleted) return;

  report::MailMessage message;
  // Repeats the default of ReadSmtpSettings because the setup may have been filled in some other
  // way.
  message.from = setup.smtp.from.empty() ? std::string(kMailDefaultFrom) : setup.smtp.from;
  message.to = dialog.recipients();
  message.subject = dialog.subject();
  message.body = std::string(kMailBodyText);
  // Empties pages, so nothing below may read it.
  message.attachments = std::move(*pages);

  if (setup.smtp.Configured()) {
    std::string error = report::SendSmtp(setup.smtp, message);
    // A failed send ends here: the message does not fall back to the outbox, and the clerk has to
    // start again.
    if (!error.empty()) return Tell(thread, std::string(kMailFailedText) + error, MessageIcon::kExclamation);
    return Tell(thread, std::string(kMailSentText), MessageIcon::kInformation);
  }
  std::filesystem::path outbox = setup.clerk_folder / kOutboxFolder;
  std::filesystem::path file = OutboxFile(outbox, procedure_key);
  std::string error = report::WriteEml(message, file);
  if (!error.empty()) return Tell(thread, std::string(kMailFailedText) + error, MessageIcon::kExclamation);
  // The clerk sees the name inside the clerk's folder, never a server path.
  Tell(thread, std::string(kMailOutboxText) + std::string(kOutboxFolder) + "/" + file.filename().string(),
       MessageIcon::kInformation);
}

}  // namespace koru
