// Mailing a report's pages: the recipients dialog, the .eml written into the
// clerk's outbox when no SMTP server is configured, a failure shown, and
// names kept inside the clerk's folder.
#include "platform/zeb80/o_enviarmail.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "fixtures/file_bytes.h"
#include "fixtures/module_fixture.h"
#include "platform/classlib/ini_class.h"
#include "platform/report/wmf.h"
#include "platform/runtime/safe_path.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) { return testing::FileBytes(file); }

// Decodes groups of four characters, 24 bits, into three bytes. Characters outside the alphabet
// are skipped, which covers both the line breaks of wrapped text and the "=" padding.
std::string DecodeBase64(std::string_view text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    size_t v = alphabet.find(c);
    if (v == std::string::npos) continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>((bits >> 8) & 0xFF);
      out += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // A short last group: three characters hold 18 bits, two bytes and 2 spare bits; two hold 12,
  // one byte and 4 spare. "TQ==" gives 19 and 16, so 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, the
  // letter M.
  if (count == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>((bits >> 2) & 0xFF);
  } else if (count == 2) {
    out += static_cast<char>(bits >> 4);
  }
  return out;
}

// The base64 body of the attachment named `name` in a MIME message.
std::string Attachment(const std::string& mime, const std::string& name) {
  // Searches from the file name to the blank line that ends the part's headers, then to the next
  // boundary. Base64 has no "-", so the first line starting with "--" is that boundary. An unknown
  // name gives an empty string, which cannot match a page that has content.
  size_t at = mime.find("filename=\"" + name + "\"");
  if (at == std::string::npos) return {};
  size_t body = mime.find("\r\n\r\n", at) + 4;
  size_t end = mime.find("\r\n--", body);
  return DecodeBase64(mime.substr(body, end - body));
}

// A one-message SMTP server on a loopback port: it accepts what it is sent
// and keeps the envelope and the data.
class FakeSmtpServer {
 public:
  FakeSmtpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one at bind, and getsockname reads it back for
    // url(). Parallel runs therefore don't compete for a fixed port.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listener_, 1);
    // Started last, once the socket is listening. A client that connects before accept is reached
    // waits in the queue and is not refused.
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeSmtpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    // The shutdown before this wakes a thread still waiting in accept when no client ever came;
    // joining without it would hang. The socket is closed after the join, so the thread never uses
    // a closed descriptor.
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
  // Joins the server thread; then the fields below are complete.
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }
  // The server thread fills these without a lock, so a test may read them only after Wait, whose
  // join orders the accesses.
  std::vector<std::string> commands;
  std::string data;

 private:
  // Serves one connection and ends, which is what lets Wait return. The greeting goes out first,
  // since an SMTP client waits for it before sending.
  void Serve() {
    int peer = ::accept(listener_, nullptr, nullptr);
    if (peer < 0) return;
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
    // the whole test program.
    auto send = [&](const std::string& line) { ::send(peer, line.data(), line.size(), MSG_NOSIGNAL); };
    send("220 fake ESMTP\r\n");
    std::string buffer;
    bool in_data = false;
    char chunk[4096];
    for (;;) {
      ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
      // TCP keeps no message limits: one read can bring half a command or several. This loop takes
      // every complete piece and leaves the rest in the buffer for the next read.
      for (;;) {
        if (in_data) {
          size_t end = buffer.find("\r\n.\r\n");
          if (end == std::string::npos) break;
          // Keeps the line break that ends the last line and drops the lone dot. For "a\r\n.\r\n"
          // the match is at 1: three characters are kept and six erased.
          data = buffer.substr(0, end + 2);
          buffer.erase(0, end + 5);
          in_data = false;
          send("250 accepted\r\n");
          continue;
        }
        size_t eol = buffer.find("\r\n");
        if (eol == std::string::npos) break;
        std::string line = buffer.substr(0, eol);
        buffer.erase(0, eol + 2);
        commands.push_back(line);
        std::string verb = line.substr(0, 4);
        // The reply lists no extensions, so neither STARTTLS nor AUTH is on offer. The test of a
        // login without encryption depends on this.
        if (verb == "EHLO" || verb == "HELO")
          send("250 fake\r\n");
        else if (verb == "DATA") {
          send("354 go on\r\n");
          in_data = true;
        } else if (verb == "QUIT") {
          send("221 bye\r\n");
          ::close(peer);
          return;
        } else
          send("250 ok\r\n");
      }
    }
    ::close(peer);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Builds a report of two pages and its index in the clerk's folder, and opens the mail procedure
// on it. Tests change `setup_` or `index_` before opening to vary the conditions.
class EnviarMailTest : public testing::ModuleFixture {
 protected:
  void SetUp() override {
    // The lambda reads the members when the procedure runs, not when it is registered, so changes
    // made after SetUp take effect.
    module_->procedures().Register("Test:Mail", [this](ThreadContext& t, const ProcedureArgs&) {
      O_ENVIARMAIL(t, setup_, "EMPRESA DEMO", index_, "nom2204v");
    });
    setup_.clerk_folder = folder_;
    for (int n = 1; n <= 2; ++n) {
      report::Page page;
      page.items.emplace_back(
          report::PageText{100, 100, report::Align::kLeft, {}, "Pagina " + std::to_string(n) + " de 2"});
      std::string name = "NOV00" + std::to_string(n) + ".wmf";
      ASSERT_EQ(report::WriteWmfFile(page, folder_ / name), "");
      index_lines_ += name + "\r\n";
    }
    WriteIndex(index_lines_);
  }
  void WriteIndex(const std::string& pages) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // procedure reads it. Each call replaces the whole index.
    std::ofstream(folder_ / "NOV.wqe", std::ios::binary) << "#REPORT,AT(229,1979,8219,8292)\r\n" << pages;
  }
  std::vector<fs::path> Outbox() {
    std::vector<fs::path> out;
    // With an error code, a missing outbox folder gives an empty list where the plain form would
    // throw. Tests that expect no mail written rely on it.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_ / kOutboxFolder, ec)) out.push_back(e.path());
    return out;
  }

  MailSetup setup_;
  std::string index_ = "NOV.wqe";
  std::string index_lines_;
};

TEST_F(EnviarMailTest, WithoutSmtpTheMessageGoesToTheOutboxWithEveryPageAttached) {
  Open("Test:Mail");
  ASSERT_NE(screen_->TopWindow(), nullptr);
  EXPECT_EQ(screen_->TopWindow()->title, kMailTitle);
  EXPECT_EQ(screen_->ValueOf("?ASUNTO"), "EMPRESA DEMO - nom2204v");
  // No recipient, or one that is no address, is refused and asked again.
  for (const char* wrong : {"", "ana", "ana@example.com; luis"}) {
    EXPECT_EQ(screen_->Type("?PARA", wrong), "");
    screen_->ExpectMessage(std::string(kMailNoRecipientsText), kButtonOk);
    EXPECT_EQ(screen_->Press("?OK"), "");
    // The dialog must still be open after the refusal, so the next address can be typed into it.
    // In the third text one bad entry refuses the good one too.
    ASSERT_NE(screen_->TopWindow(), nullptr) << wrong;
  }
  EXPECT_EQ(screen_->Type("?PARA", "ana@example.com; luis@example.com"), "");
  screen_->ExpectMessage(std::string(kMailOutboxText) + "outbox/nom2204v-", kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_TRUE(screen_->WindowTitles().empty());

  auto files = Outbox();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".eml");
  std::string mime = Slurp(files[0]);
  // Typed with a semicolon, but the header separates the addresses with commas.
  EXPECT_NE(mime.find("To: ana@example.com, luis@example.com\r\n"), std::string::npos);
  EXPECT_NE(mime.find("Subject: EMPRESA DEMO - nom2204v\r\n"), std::string::npos);
  EXPECT_NE(mime.find("Content-Type: multipart/mixed; boundary="), std::string::npos);
  for (const char* page : {"NOV001.wmf", "NOV002.wmf"})
    EXPECT_EQ(Attachment(mime, page), Slurp(folder_ / page)) << page;
  // No server path reaches the clerk.
  for (const auto& m : screen_->Messages())
    EXPECT_EQ(m.text.find(folder_.string()), std::string::npos) << m.text;
}

TEST_F(EnviarMailTest, WithSmtpConfiguredTheMessageGoesToTheServerWithEveryPage) {
  // Created before the setup, because its address contains the port chosen at construction.
  FakeSmtpServer server;
  setup_.smtp = {.url = server.url(), .from = "nomina@example.com"};
  Open("Test:Mail");
  EXPECT_EQ(screen_->Type("?PARA", "ana@example.com, luis@example.com"), "");
  screen_->ExpectMessage(std::string(kMailSentText), kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");
  server.Wait();
  // Mail handed to the server leaves no copy in the outbox.
  EXPECT_TRUE(Outbox().empty());
  std::vector<std::string> envelope;
  // The envelope alone is compared: each recipient needs its own RCPT, whatever the To header
  // says.
  for (const auto& c : server.commands)
    if (c.rfind("MAIL", 0) == 0 || c.rfind("RCPT", 0) == 0) envelope.push_back(c);
  EXPECT_EQ(envelope, (std::vector<std::string>{"MAIL FROM:<nomina@example.com>", "RCPT TO:<ana@example.com>",
                                                "RCPT TO:<luis@example.com>"}));
  for (const char* page : {"NOV001.wmf", "NOV002.wmf"})
    EXPECT_EQ(Attachment(server.data, page), Slurp(folder_ / page)) << page;
}

// A user and password are configured, but the server offers no encrypted connection. Sending must
// fail before the login, and neither the message without a login nor an outbox copy may replace
// it.
TEST_F(EnviarMailTest, ALoginIsNeverSentToAServerThatOffersNoEncryption) {
  FakeSmtpServer server;
  setup_.smtp = {
      .url = server.url(), .user = "nomina", .password = "s3cr3t-pass", .from = "nomina@example.com"};
  Open("Test:Mail");
  EXPECT_EQ(screen_->Type("?PARA", "ana@example.com"), "");
  screen_->ExpectMessage(std::string(kMailFailedText), kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");
  server.Wait();
  for (const auto& c : server.commands) {
    // Both checks are needed: a login normally carries the password in base64, which the search
    // for its plain text would miss, but the AUTH command itself would show.
    EXPECT_NE(c.rfind("AUTH", 0), 0u) << c;
    EXPECT_EQ(c.find("s3cr3t"), std::string::npos) << c;
  }
  EXPECT_TRUE(server.data.empty());
  EXPECT_TRUE(Outbox().empty());
}

TEST_F(EnviarMailTest, TheServerComesFromTheSettingsAndThePasswordOnlyFromTheEnvironment) {
  INIClass settings(folder_);
  settings.Init("KORU.INI");
  // Settings with no server do not count as configured, and that is what sends mail to the outbox.
  EXPECT_FALSE(ReadSmtpSettings(settings).Configured());
  ASSERT_TRUE(settings.Update("Correo", "Servidor", "smtps://mail.example.com:465"));
  ASSERT_TRUE(settings.Update("Correo", "Usuario", "nomina"));
  ASSERT_TRUE(settings.Update("Correo", "Remitente", "nomina@example.com"));
  ::setenv(kMailPasswordVariable, "from-the-environment", 1);
  // The variable exists just for this call. The password checked below is therefore the copy kept
  // in the returned settings, not a later look at the environment.
  report::SmtpSettings smtp = ReadSmtpSettings(settings);
  ::unsetenv(kMailPasswordVariable);
  EXPECT_TRUE(smtp.Configured());
  EXPECT_EQ(smtp.url, "smtps://mail.example.com:465");
  EXPECT_EQ(smtp.user, "nomina");
  EXPECT_EQ(smtp.from, "nomina@example.com");
  EXPECT_EQ(smtp.password, "from-the-environment");
}

TEST_F(EnviarMailTest, AFailedSendIsShownWithoutThePasswordAndWritesNothing) {
  // Nothing is expected to listen on loopback port 1, so the connection is refused at once and the
  // test needs no server.
  setup_.smtp = {
      .url = "smtp://127.0.0.1:1", .user = "koru", .password = "s3cr3t-pass", .from = "koru@example.com"};
  Open("Test:Mail");
  EXPECT_EQ(screen_->Type("?PARA", "ana@example.com"), "");
  screen_->ExpectMessage(std::string(kMailFailedText), kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_TRUE(Outbox().empty());
  // Without this the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(screen_->Messages().empty());
  for (const auto& m : screen_->Messages()) EXPECT_EQ(m.text.find("s3cr3t-pass"), std::string::npos);
}

TEST_F(EnviarMailTest, CancellingTheDialogSendsNothing) {
  Open("Test:Mail");
  // A valid address is typed, so the cancel button is the only thing that stops the message.
  EXPECT_EQ(screen_->Type("?PARA", "ana@example.com"), "");
  EXPECT_EQ(screen_->Press("?Cancel"), "");
  EXPECT_TRUE(Outbox().empty());
  EXPECT_TRUE(screen_->Messages().empty());
}

TEST_F(EnviarMailTest, AnIndexOrPageOutsideTheClerksFolderIsRefusedBeforeTheDialog) {
  struct Case {
    std::string index, pages;
    std::string shown;
  } cases[] = {
      {"../NOV.wqe", "", "El nombre de archivo no es válido"},
      {"/etc/passwd", "", "El nombre de archivo no es válido"},
      {"NOV.wqe", "..\\..\\etc\\hostname\r\n", "No se encuentra la página"},
      {"NOV.wqe", "", std::string(kMailNoPagesText)},
      {"MISSING.wqe", "", "No se puede leer el archivo MISSING.wqe"},
  };
  for (const Case& c : cases) {
    index_ = c.index;
    WriteIndex(c.pages);
    screen_->ExpectMessage(c.shown, kButtonOk);
    Open("Test:Mail");
    // The refusal comes before the dialog, so no window is left open for the clerk to fill in.
    EXPECT_TRUE(screen_->WindowTitles().empty()) << c.index;
    EXPECT_TRUE(Outbox().empty());
  }
}

TEST(MailRecipients, AreSplitBySemicolonsOrCommasAndRefusedWholeWhenOneIsNoAddress) {
  struct Case {
    const char* text;
    std::vector<std::string> recipients;
  } cases[] = {
      {"ana@example.com", {"ana@example.com"}},
      {" ana@example.com ;luis@example.org, ", {"ana@example.com", "luis@example.org"}},
      {"", {}},
      {"ana@example.com; luis", {}},
      {"a@b@c", {}},
      {"ana@example.com\r\nBcc: x@y.z", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(report::ParseRecipients(c.text), c.recipients) << c.text;
}

// The attachments are read and encoded a block at a time: whatever their
// size, each decodes to its file's bytes.
TEST(MailMessages, AttachmentsOfAnySizeDecodeToTheirFiles) {
  // The process id keeps test runs at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("koru-mime-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  report::MailMessage message{.from = "a@example.com", .to = {"b@example.com"}, .subject = "S", .body = "B"};
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // 57 bytes encode to exactly one line of 76 characters, so a block of 57 * 1024 ends on a full
  // line.
  const size_t block = 57 * 1024;
  std::vector<std::string> contents;
  // The sizes sit around the edge of a block. A whole block divides by 3 and needs no padding; one
  // byte less leaves 2 over, one more leaves 1, so each form of base64 ending occurs.
  for (size_t size : {size_t{1}, block - 1, block, block + 1, 3 * block + 20}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    fs::path file = folder / ("P" + std::to_string(size) + ".wmf");
    std::ofstream(file, std::ios::binary) << bytes;
    // Attachments and `contents` are filled in step; the check below pairs them by index.
    message.attachments.push_back(file);
    contents.push_back(std::move(bytes));
  }
  ASSERT_EQ(report::WriteEml(message, folder / "m.eml"), "");
  std::string mime = Slurp(folder / "m.eml");
  for (size_t i = 0; i < contents.size(); ++i) {
    std::string name = message.attachments[i].filename().string();
    EXPECT_EQ(Attachment(mime, name), contents[i]) << name;
  }
  // The message must end with the closing boundary, which has two dashes after its name.
  EXPECT_EQ(mime.substr(mime.size() - 4), "--\r\n");
  for (size_t at = 0, eol; (eol = mime.find("\r\n", at)) != std::string::npos; at = eol + 2)
    ASSERT_LE(eol - at, 76u) << "a line longer than base64's 76 characters";

  // A page that is gone leaves no message behind.
  message.attachments.push_back(folder / "gone.wmf");
  // The error gives the file name without its folder, and neither the message nor its partial file
  // may remain.
  EXPECT_EQ(report::WriteEml(message, folder / "n.eml"), "No se puede leer el archivo gone.wmf");
  EXPECT_FALSE(fs::exists(folder / "n.eml"));
  EXPECT_FALSE(fs::exists(folder / "n.eml.part"));
  fs::remove_all(folder);
}

TEST(ClerkFolderNames, StayInsideTheFolder) {
  fs::path folder = fs::temp_directory_path() / ("koru-inside-" + std::to_string(::getpid()));
  fs::create_directories(folder / "sub");
  std::error_code ec;
  // A link inside the folder that leads out of it: "out/passwd" looks harmless as text and is
  // refused only if links are followed.
  fs::create_symlink("/etc", folder / "out", ec);
  struct Case {
    const char* name;
    // A name that steps out and back, "sub/../NOV.wqe", is accepted because the place it ends at
    // counts. The empty name and "." are refused, since they name the folder and no file in it.
    bool inside;
  } cases[] = {{"NOV.wqe", true},        {"sub\\NOV001.wmf", true},
               {"sub/../NOV.wqe", true}, {"", false},
               {"../NOV.wqe", false},    {"..\\NOV.wqe", false},
               {"/tmp/NOV.wqe", false},  {"C:\\NOV.wqe", false},
               {"out/passwd", false},    {".", false}};
  for (const Case& c : cases) {
    auto resolved = ResolveInside(folder, c.name);
    EXPECT_EQ(resolved.has_value(), c.inside) << c.name;
  }
  auto inside = ResolveInside(folder, "sub\\a.wmf");
  ASSERT_TRUE(inside);
  // The temporary folder may itself be reached through a link, so the expected path is made
  // canonical too. a.wmf does not exist: a name can be resolved before its file is written.
  EXPECT_EQ(inside->resolved, fs::weakly_canonical(folder) / "sub" / "a.wmf");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace koru
