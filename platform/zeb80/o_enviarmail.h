// O_ENVIARMAIL: sends the page files that a report's index file lists. The
// clerk gives the recipients in a small dialog. Through SMTP when the
// server's settings name a server; otherwise the message is written as an
// .eml file into the clerk's outbox folder, and the clerk is told so. A
// failure is always shown.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/classlib/ini_class.h"
#include "platform/report/mail.h"
#include "platform/runtime/session.h"

namespace koru {

inline constexpr std::string_view kMailTitle = "Enviar por Correo";
inline constexpr std::string_view kMailCaption = "Correo";
inline constexpr std::string_view kMailNoRecipientsText = "Debe indicar direcciones de correo válidas";
inline constexpr std::string_view kMailNoPagesText = "No hay páginas para enviar";
inline constexpr std::string_view kMailSentText = "El correo fue enviado";
inline constexpr std::string_view kMailFailedText = "No se pudo enviar el correo: ";
inline constexpr std::string_view kMailOutboxText = "El correo quedó en la bandeja de salida: ";
inline constexpr std::string_view kMailBodyText = "Se adjuntan las páginas del informe.";
// The clerk's outbox, a folder inside the clerk's folder.
inline constexpr std::string_view kOutboxFolder = "outbox";

// The settings section and entries of the SMTP server, and the environment
// variable that holds its password (never kept in the settings file).
inline constexpr std::string_view kMailSection = "Correo";
inline constexpr std::string_view kMailServerEntry = "Servidor";
inline constexpr std::string_view kMailUserEntry = "Usuario";
inline constexpr std::string_view kMailFromEntry = "Remitente";
inline constexpr const char* kMailPasswordVariable = "KORU_SMTP_PASSWORD";
inline constexpr std::string_view kMailDefaultFrom = "koru@localhost";

// The SMTP server of the settings; not configured when it names none.
report::SmtpSettings ReadSmtpSettings(INIClass& settings);

struct MailSetup {
  report::SmtpSettings smtp;
  // Where the clerk's files are: the index, the pages and the outbox.
  std::filesystem::path clerk_folder;
};

// Sends the pages listed in `index_file` (named inside the clerk's folder;
// its first line is the report's layout line, each further line a page
// file), with `company` and `procedure_key` in the subject.
void O_ENVIARMAIL(ThreadContext& thread, const MailSetup& setup, std::string_view company,
                  std::string_view index_file, std::string_view procedure_key);

}  // namespace koru
