// ABRIR_ARCHIVO, the file launcher: hands a file the module wrote to the
// clerk's screen (the browser opens or downloads it; on a desktop session the
// program associated with the file opens it), and shows the failure's text
// with the file's name when it cannot.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace koru {

class ThreadContext;

// Results: above kLaunchOpened is success; the others are the codes below.
inline constexpr int kLaunchOpened = 32;
inline constexpr int kLaunchSucceeded = 33;
inline constexpr int kLaunchOutOfMemory = 0;
inline constexpr int kLaunchFileNotFound = 2;
inline constexpr int kLaunchPathNotFound = 3;
inline constexpr int kLaunchNoAssociation = 31;

// The text shown for each failure code that has one; the other codes from 1
// to 32 are silent.
inline constexpr std::array<std::pair<int, std::string_view>, 17> kLaunchErrorTexts = {{
    {0, "Out of memory or file is corrupt when running program"},
    {2, "File not found"},
    {3, "Path not found"},
    {5, "Sharing violation"},
    {6, "Data segment error"},
    {8, "Not enough memory to run program"},
    {10, "Incorrect Windows version"},
    {11, "Invalid program file.  Non Windows or corrupt .exe file"},
    {12, "Not a Windows program"},
    {13, "MS-DOS 4.0 program"},
    {14, "Unknown program type"},
    {15, "Can not run a real mode program"},
    {16, "This program is already running and can only have one instance running"},
    {19, "This is a compressed program file"},
    {20, "One or more run time libraries are missing or corrupt"},
    {21, "This program requires 32bit extension for Windows"},
    {31, "No program associated with this file"},
}};

// The text of a failure code; empty for a silent one.
std::string_view LaunchErrorText(int code);

// Opens `file_name` (trailing blanks removed) for the clerk; `window` is the
// id of the caller's open window. A failure with a text shows it, a line
// break and the file name; the caller is not told and goes on. Answers the
// result code, for the callers that look.
int ABRIR_ARCHIVO(ThreadContext& thread, int window, std::string_view file_name);

// Shows the message for a result code (nothing for a success or a silent
// code), as ABRIR_ARCHIVO does.
void ShowLaunchResult(ThreadContext& thread, int code, std::string_view file_name);

}  // namespace koru
