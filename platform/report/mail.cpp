/*
 * Builds a multipart mail message and delivers it as a string, over SMTP or into a file.
 * MimeStream is the one producer: ComposeMime, the libcurl callback and WriteEml pull blocks from
 * it until it answers 0, and must then look at error(), because 0 stands for both the end and a
 * failure. SendSmtp and WriteEml first test that each attachment opens, before anything is
 * connected or written.
 */
#include "platform/report/mail.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>

namespace koru::report {
namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A line of 76 characters is 19 groups of four and carries 57 bytes of input.
constexpr size_t kBase64Line = 76;

// Packs three bytes into 24 bits and writes them as four characters, with "=" for missing bytes:
// "Hi" gives "SGk=". Output that is not empty ends in CR LF, which lets a boundary line follow it
// directly.
std::string Base64(std::string_view in) {
  std::string out;
  // Upper bound of the result, line breaks included: 57 bytes reserve 76 + 2 + 2 = 80 and use 78.
  out.reserve((in.size() + 2) / 3 * 4 + in.size() / 57 * 2 + 2);
  size_t column = 0;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(in[i]) << 16;
    if (i + 1 < in.size()) n |= static_cast<uint8_t>(in[i + 1]) << 8;
    if (i + 2 < in.size()) n |= static_cast<uint8_t>(in[i + 2]);
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < in.size() ? kBase64[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kBase64[n & 63] : '=';
    column += 4;
    if (column >= kBase64Line) {
      out += "\r\n";
      column = 0;
    }
  }
  if (column > 0) out += "\r\n";
  return out;
}

// A header value: plain when ASCII, else an encoded word in UTF-8.
std::string HeaderText(std::string_view text) {
  bool ascii = true;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n') ascii = false;
  if (ascii) return std::string(text);
  std::string b = Base64(text);
  // Base64 breaks its lines for use in a body; left in a header value, those breaks would end the
  // header line.
  std::erase(b, '\r');
  std::erase(b, '\n');
  return "=?UTF-8?B?" + b + "?=";
}

// The text without CR and LF, so that no value can add a header line.
std::string OneLine(std::string_view text) {
  std::string out(text);
  std::erase(out, '\r');
  std::erase(out, '\n');
  return out;
}

// The underscore is not in the base64 alphabet, and the body and attachments are all base64, so
// the boundary cannot occur inside a part.
std::string Boundary() {
  std::random_device rd;
  return fmt::format("=_koru_{:08x}{:08x}", rd(), rd());
}

std::string DateHeader() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // UTC, to agree with the fixed +0000 in the format below.
  gmtime_r(&now, &tm);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buffer;
}

// Asks for exactly one "@" with text on both sides, in printable ASCII. Angle brackets are refused
// because SendSmtp wraps the address in them, and commas and semicolons because they separate
// recipients.
bool PlausibleAddress(std::string_view a) {
  size_t at = a.find('@');
  if (at == 0 || at == std::string_view::npos || at + 1 >= a.size() ||
      a.find('@', at + 1) != std::string_view::npos)
    return false;
  for (char c : a)
    if (c <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' ||
        static_cast<unsigned char>(c) >= 0x7F)
      return false;
  return true;
}

// The message produced piece by piece: the headers and the body, then each
// attachment read from its file a block at a time and encoded as it goes, so
// the message never sits whole in memory (a report of 2,000 pages mails
// some 27 MB).
class MimeStream {
 public:
  explicit MimeStream(const MailMessage& m) : m_(m), boundary_(Boundary()) {}

  // Up to `size` further bytes of the message into `buffer`; 0 at its end or
  // after a failure, which error() then tells.
  size_t Read(char* buffer, size_t size) {
    size_t written = 0;
    while (written < size) {
      // A refill can succeed and still leave pending_ empty, as at the end of a file whose size is
      // 0 or an exact multiple of kBlock. Then n is 0 and the loop refills again, so the message
      // is not cut short there.
      if (at_ == pending_.size() && !Refill()) break;
      size_t n = std::min(size - written, pending_.size() - at_);
      std::memcpy(buffer + written, pending_.data() + at_, n);
      at_ += n;
      written += n;
    }
    return written;
  }
  const std::string& error() const { return error_; }

 private:
  // A whole number of base64 lines (57 bytes each) per block, so the blocks'
  // encodings join into the encoding of the whole file.
  static constexpr size_t kBlock = 57 * 1024;

  // Replaces pending_ with the next piece of the message. kStart gives the headers and the body,
  // kBetween opens the next attachment or ends the message with the closing boundary, and kInFile
  // gives one block of the open file. False means the end or a failure, and stays false on later
  // calls.
  bool Refill() {
    pending_.clear();
    at_ = 0;
    if (!error_.empty() || state_ == State::kDone) return false;
    if (state_ == State::kStart) {
      std::string to;
      for (const auto& r : m_.to) to += (to.empty() ? "" : ", ") + OneLine(r);
      pending_ += "From: " + OneLine(m_.from) + "\r\n";
      pending_ += "To: " + to + "\r\n";
      pending_ += "Subject: " + HeaderText(OneLine(m_.subject)) + "\r\n";
      pending_ += "Date: " + DateHeader() + "\r\n";
      pending_ += "MIME-Version: 1.0\r\n";
      pending_ += "Content-Type: multipart/mixed; boundary=\"" + boundary_ + "\"\r\n\r\n";
      pending_ += "--" + boundary_ + "\r\n";
      pending_ += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
      pending_ += Base64(m_.body);
      state_ = State::kBetween;
      return true;
    }
    if (state_ == State::kInFile) {
      std::string block(kBlock, '\0');
      // A read shorter than the block sets the end-of-file flag; gcount tells how many bytes are
      // real, and the rest of the block is cut off before encoding. A full block of 58,368 bytes
      // becomes 1,024 lines.
      file_.read(block.data(), static_cast<std::streamsize>(block.size()));
      block.resize(static_cast<size_t>(file_.gcount()));
      if (file_.bad()) return Fail();
      if (file_.eof()) {
        // The same stream object serves the next attachment, so it is closed here; the last block
        // is still encoded below.
        file_.close();
        state_ = State::kBetween;
      }
      pending_ = Base64(block);
      return true;
    }
    if (next_ < m_.attachments.size()) {
      const std::filesystem::path& path = m_.attachments[next_++];
      // Drops the end-of-file state that the previous attachment left on the stream.
      file_.clear();
      file_.open(path, std::ios::binary);
      // Set before the open is tested, because Fail names the file from it, also for a read error
      // in a later block.
      failed_name_ = path.filename().string();
      if (!file_) return Fail();
      std::string name = HeaderText(OneLine(failed_name_));
      pending_ += "--" + boundary_ + "\r\n";
      pending_ += "Content-Type: image/x-wmf; name=\"" + name + "\"\r\n";
      pending_ += "Content-Transfer-Encoding: base64\r\n";
      pending_ += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
      state_ = State::kInFile;
      return true;
    }
    pending_ = "--" + boundary_ + "--\r\n";
    state_ = State::kDone;
    return true;
  }
  // Setting error_ is what makes the following Refill calls stop; the false is for the caller to
  // return directly.
  bool Fail() {
    error_ = "No se puede leer el archivo " + failed_name_;
    return false;
  }

  enum class State { kStart, kBetween, kInFile, kDone };
  // Held by reference, so the message must outlive the stream.
  const MailMessage& m_;
  std::string boundary_;
  State state_ = State::kStart;
  std::string pending_;
  // The bytes of pending_ before this position have been handed out already.
  size_t at_ = 0;
  size_t next_ = 0;
  std::ifstream file_;
  std::string failed_name_;
  std::string error_;
};

// The first attachment that cannot be opened, so that nothing is sent or
// written for a message that could not be whole; empty when all open.
std::string UnreadableAttachment(const MailMessage& m) {
  for (const auto& path : m.attachments)
    if (!std::ifstream(path, std::ios::binary))
      return "No se puede leer el archivo " + path.filename().string();
  return {};
}

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* stream = static_cast<MimeStream*>(user);
  size_t n = stream->Read(buffer, size * count);
  // To libcurl 0 means a complete upload, so a failed read has to abort, or a truncated message
  // would be sent as if whole.
  return n == 0 && !stream->error().empty() ? CURL_READFUNC_ABORT : n;
}

}  // namespace

// Empty pieces, as between two separators or after a last one, are skipped, but one bad address
// empties the whole list, so a mail does not go to only some of those named.
std::vector<std::string> ParseRecipients(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(";,", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    size_t b = part.find_first_not_of(" \t");
    size_t e = part.find_last_not_of(" \t");
    if (b != std::string_view::npos) {
      part = part.substr(b, e - b + 1);
      if (!PlausibleAddress(part)) return {};
      out.emplace_back(part);
    }
    // The last piece ends at text.size(), which puts start one past it and ends the loop.
    start = end + 1;
  }
  return out;
}

std::string ComposeMime(const MailMessage& m, std::string& error) {
  MimeStream stream(m);
  std::string out;
  char buffer[64 * 1024];
  while (size_t n = stream.Read(buffer, sizeof buffer)) out.append(buffer, n);
  error = stream.error();
  // What was composed before a failure is dropped, so a caller does not get part of a message.
  return error.empty() ? out : std::string();
}

std::string SendSmtp(const SmtpSettings& settings, const MailMessage& message) {
  std::string error = UnreadableAttachment(message);
  if (!error.empty()) return error;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return "No se pudo preparar el envío del correo";
  curl_slist* recipients = nullptr;
  // curl_slist_append copies the string, so the temporary may go at once.
  for (const auto& r : message.to) recipients = curl_slist_append(recipients, ("<" + r + ">").c_str());
  // libcurl gets the addresses of this stream and of the reason buffer, so both must live until
  // the transfer is over.
  MimeStream upload(message);
  std::string from = "<" + settings.from + ">";
  char reason[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, settings.url.c_str());
  if (!settings.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
  }
  // A login never crosses the network in the clear: with credentials the
  // connection must turn to TLS; without, TLS is used when the server offers it.
  curl_easy_setopt(curl, CURLOPT_USE_SSL,
                   static_cast<long>(settings.user.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  // Makes libcurl send the data that ReadUpload supplies.
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
  // Limits in seconds: 20 to connect and 120 for the whole transfer, attachments included.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  // Keeps libcurl from using signals for its timeouts, which matters in a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (code == CURLE_OK) return {};
  // After an aborted upload the stream's own error names the file, which libcurl's reason cannot.
  if (!upload.error().empty()) return upload.error();
  // The transport's reason names the server and the failure, never the
  // password.
  return reason[0] != '\0' ? std::string(reason) : std::string(curl_easy_strerror(code));
}

std::string WriteEml(const MailMessage& message, const std::filesystem::path& path) {
  std::string error = UnreadableAttachment(message);
  if (!error.empty()) return error;
  std::error_code ec;
  // The result is not tested here: if the folder is missing, opening the partial file fails and is
  // reported below.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path partial = path;
  partial += ".part";
  {
    MimeStream stream(message);
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    char buffer[64 * 1024];
    while (size_t n = stream.Read(buffer, sizeof buffer)) out.write(buffer, static_cast<std::streamsize>(n));
    // Closing flushes the last buffered bytes, so a full disk may show only now; the stream is
    // tested after it.
    out.close();
    if (!stream.error().empty() || !out) {
      std::filesystem::remove(partial, ec);
      return !stream.error().empty() ? stream.error()
                                     : "No se puede escribir el archivo " + path.filename().string();
    }
  }
  // The final name appears only once the content is complete.
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    return "No se puede escribir el archivo " + path.filename().string();
  }
  return {};
}

}  // namespace koru::report
