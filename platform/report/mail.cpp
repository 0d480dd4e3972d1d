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
constexpr size_t kBase64Line = 76;

std::string Base64(std::string_view in) {
  std::string out;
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

std::string Boundary() {
  std::random_device rd;
  return fmt::format("=_koru_{:08x}{:08x}", rd(), rd());
}

std::string DateHeader() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buffer;
}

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

struct Upload {
  std::string_view data;
  size_t at = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  size_t n = std::min(size * count, upload->data.size() - upload->at);
  std::memcpy(buffer, upload->data.data() + upload->at, n);
  upload->at += n;
  return n;
}

}  // namespace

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
    start = end + 1;
  }
  return out;
}

std::string ComposeMime(const MailMessage& m, std::string& error) {
  std::string boundary = Boundary();
  std::string to;
  for (const auto& r : m.to) to += (to.empty() ? "" : ", ") + OneLine(r);
  std::string out;
  out += "From: " + OneLine(m.from) + "\r\n";
  out += "To: " + to + "\r\n";
  out += "Subject: " + HeaderText(OneLine(m.subject)) + "\r\n";
  out += "Date: " + DateHeader() + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  out += Base64(m.body);
  for (const auto& path : m.attachments) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "No se puede leer el archivo " + path.filename().string();
      return {};
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = HeaderText(OneLine(path.filename().string()));
    out += "--" + boundary + "\r\n";
    out += "Content-Type: image/x-wmf; name=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    out += Base64(bytes);
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

std::string SendSmtp(const SmtpSettings& settings, const MailMessage& message) {
  std::string error;
  std::string mime = ComposeMime(message, error);
  if (!error.empty()) return error;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return "No se pudo preparar el envío del correo";
  curl_slist* recipients = nullptr;
  for (const auto& r : message.to) recipients = curl_slist_append(recipients, ("<" + r + ">").c_str());
  Upload upload{mime};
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
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (code == CURLE_OK) return {};
  // The transport's reason names the server and the failure, never the
  // password.
  return reason[0] != '\0' ? std::string(reason) : std::string(curl_easy_strerror(code));
}

std::string WriteEml(const MailMessage& message, const std::filesystem::path& path) {
  std::string error;
  std::string mime = ComposeMime(message, error);
  if (!error.empty()) return error;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path partial = path;
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(mime.data(), static_cast<std::streamsize>(mime.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(partial, ec);
      return "No se puede escribir el archivo " + path.filename().string();
    }
  }
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    return "No se puede escribir el archivo " + path.filename().string();
  }
  return {};
}

}  // namespace koru::report
