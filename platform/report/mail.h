// E-mail of report pages: a MIME message with the page files attached, sent
// through SMTP (libcurl) or written as an .eml file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace koru::report {

struct MailMessage {
  std::string from;
  std::vector<std::string> to;
  std::string subject;
  std::string body;
  std::vector<std::filesystem::path> attachments;
};

// Where mail goes out. An empty url means that SMTP is not configured. The
// password is never logged or shown.
struct SmtpSettings {
  std::string url;  // smtp://host:port or smtps://host:port
  std::string user;
  std::string password;
  std::string from;
  bool Configured() const { return !url.empty(); }
};

// The recipients of a text that separates them by ";" or ",", trimmed;
// empty when any of them is no plausible address.
std::vector<std::string> ParseRecipients(std::string_view text);

// The whole message in MIME (RFC 5322 lines ended by CR LF), the attachments
// in base64; empty with `error` set when an attachment cannot be read.
// SendSmtp and WriteEml produce the same message a block at a time, reading
// the attachments from their files as they go.
std::string ComposeMime(const MailMessage& message, std::string& error);

// Sends the message; empty on success, else the transport's reason. With a
// user the connection must be encrypted (smtps, or STARTTLS on smtp).
std::string SendSmtp(const SmtpSettings& settings, const MailMessage& message);

// Writes the message as `path` (an .eml file); empty on success, else why not.
std::string WriteEml(const MailMessage& message, const std::filesystem::path& path);

}  // namespace koru::report
