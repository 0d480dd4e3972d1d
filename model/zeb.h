// ZEB, the globals of the suite's shared-functions library that the module
// uses: the signed-in user and application, the rights flags left by the
// last rights check, the unattended marker, the menu-tree setting and the
// choices of the output-device dialog. One instance per loaded module.
#pragma once

#include "platform/runtime/field.h"

namespace koru::model {

// Widths chosen where the suite leaves them open: USUARIO CSTRING(31), the
// width of a user code; PROCESO_WEB CSTRING(256), a program file name;
// OCULTAARBOL CSTRING(2), of which only the first character counts; COMPANIA
// CSTRING(21), a company code; LOGO CSTRING(256), a picture file name. The
// self-service request SELFSV is a group with a buffer of its own.
struct ZEB : FieldGroup {
  ZEB() : FieldGroup("ZEB") {}

  // Access rights.
  CStringField USUARIO{this, "USUARIO", 31};
  StringField APLICACION{this, "APLICACION", 12};
  StringField GRUPO{this, "GRUPO", 4};
  StringField PROCESO{this, "PROCESO", 25};
  ByteField A_ADI{this, "A_ADI"};
  ByteField A_MOD{this, "A_MOD"};
  ByteField A_BOR{this, "A_BOR"};
  ByteField A_VERONLY{this, "A_VERONLY"};
  StringField CNFOPCION{this, "CNFOPCION", 60};
  CStringField PROCESO_WEB{this, "PROCESO_WEB", 256};
  CStringField OCULTAARBOL{this, "OCULTAARBOL", 2};
  CStringField COMPANIA{this, "COMPANIA", 21};
  StringField PATHPROGRAMA{this, "PATHPROGRAMA", 256};

  // Output device.
  StringField DESTINO{this, "DESTINO", 9};
  StringField TMPFILE{this, "TMPFILE", 60};
  CStringField GENPRINT{this, "GENPRINT", 31};
  ShortField NCOPIAS{this, "NCOPIAS"};
  CStringField LOGO{this, "LOGO", 256};
  ByteField SLCFONT{this, "SLCFONT"};
  StringField TYPEFACE{this, "TYPEFACE", 20};
  LongField FONTSIZE{this, "FONTSIZE"};
  LongField FONTCOLOR{this, "FONTCOLOR"};
  LongField FONTSTYLE{this, "FONTSTYLE"};
  ByteField LANDSCAPE{this, "LANDSCAPE"};
  StringField SAVPRINTER{this, "SAVPRINTER", 30};
};

}  // namespace koru::model
