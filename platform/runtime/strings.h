// The run-time's string functions. Texts are UTF-8 and every position, length
// and width counts characters (code points), never bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace koru {

// The text without its trailing blanks.
std::string Clip(std::string_view text);

// Views of `text` without the given characters (blanks by default) at its
// start, at its end, or at both ends.
std::string_view TrimLeading(std::string_view text, std::string_view chars = " ");
std::string_view TrimTrailing(std::string_view text, std::string_view chars = " ");
std::string_view Trim(std::string_view text, std::string_view chars = " ");

// Upper and lower case of ASCII and of the Latin-1 letters (á é í ó ú ü ñ ...).
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// `length` characters from the 1-based `start`; a negative start counts from
// the end (-1 is the last character). Only the part of the window that falls
// inside the text is returned, so the result may be shorter than `length`.
std::string Sub(std::string_view text, int start, int length);

// Looks for `sub` at positions start, start+step, start+2*step ... of `text`
// and returns the step number of the first match, (position - 1) / step + 1,
// which with the default step of 1 is the 1-based position; 0 when not found.
size_t InString(std::string_view sub, std::string_view text, int step = 1, int start = 1);

// Left-justifies: leading blanks move to the end. With a length the result is
// padded or cut to that many characters.
std::string Left(std::string_view text);
std::string Left(std::string_view text, int length);

// Right-justifies: trailing blanks move to the front. With a length the result
// is padded to that many characters; a text that is still too long once its
// blanks are gone keeps its first `length` characters.
std::string Right(std::string_view text);
std::string Right(std::string_view text, int length);

// `text` repeated and cut to `length` characters; blanks when `text` is empty.
std::string All(std::string_view text, int length = 255);

// True when the text, blanks around it aside, is a plain number: an optional
// sign, digits and at most one decimal point, with at least one digit.
bool Numeric(std::string_view text);

// The record texts read as values: empty, a number, a yes/no flag, a code.
// Whether the text is empty once its trailing blanks are gone.
bool Blank(std::string_view text);
// The number a text holds: blank, or anything that is not a plain number
// (Numeric), reads as 0.
double AsNumber(std::string_view text);
// AsNumber as a BYTE: its whole part, modulo 256.
uint8_t AsByte(std::string_view text);
// Whether a yes/no flag says yes: "S" or "s", trailing blanks aside.
bool IsS(std::string_view text);
// The stricter reading of some windows: only the capital "S" says yes.
bool IsCapitalS(std::string_view text);
// Blanks off both ends, in capitals: how codes are compared.
std::string Comparable(std::string_view text);

// Single-byte Latin-1 to UTF-8 and back. Characters that Latin-1 cannot hold,
// and malformed UTF-8, become '?', so byte offsets of fixed-width records hold.
// Whether the bytes are well-formed UTF-8 (no overlong forms or surrogates).
bool IsValidUtf8(std::string_view text);
std::string Latin1ToUtf8(std::string_view latin1);
std::string Utf8ToLatin1(std::string_view utf8);

}  // namespace koru
