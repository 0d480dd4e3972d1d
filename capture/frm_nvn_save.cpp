// The novelty form's save and its audit trail: the row is completed before
// the class library stores it, and the images before and after the request
// are handed to the audit trail when the form closes.
#include <algorithm>

#include "capture/frm_nvn.h"
#include "capture/known_concept.h"
#include "platform/classlib/error_class.h"
#include "platform/dufe/ogencns.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "platform/zeb80/audit.h"

namespace koru {
namespace {

// The width a column takes in the image: text at its declared width, every
// number at a width that holds its plain text.
size_t ImageWidth(const Field& f) {
  switch (f.type()) {
    case FieldType::kCString:
      return static_cast<size_t>(std::max(f.size() - 1, 1));
    case FieldType::kString:
      return static_cast<size_t>(f.size());
    case FieldType::kReal:
    case FieldType::kDecimal:
      return 24;
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kLong:
      return 11;
    default:
      return 6;
  }
}

}  // namespace

std::string NoveltyImage(const model::NVN& row) {
  std::string image;
  for (const Field* f : row.fields()) {
    // A column without a value shows as its empty value (a number as 0),
    // so that a row taken back from the window compares equal to the row
    // as it was read.
    const bool text_field = f->type() == FieldType::kCString || f->type() == FieldType::kString;
    std::string text = !text_field && f->Number() == 0 ? std::string("0") : f->Text();
    const size_t width = ImageWidth(*f);
    text = Utf8Prefix(text, width);
    text.append(width - Utf8Length(text), ' ');
    image += text;
  }
  image = Utf8Prefix(image, kNoveltyImageWidth);
  image.append(kNoveltyImageWidth - Utf8Length(image), ' ');
  return image;
}

int NoveltyForm::TakeCompleted() {
  if (Request == request::kView || !tables_) return SecuredWindow::TakeCompleted();
  Update();
  model::NVN& n = nvn();
  // A concept missing from its table is never stored (the clerk may have
  // closed the lookup it opened); an empty one is asked for as required.
  if (Request != request::kDelete && !Clip(n.CONCEPTO.value()).empty()) {
    std::string refused = RefusedConcept(conn(), n.CONCEPTO.value(), thread().errors());
    if (!refused.empty()) {
      window().Select(Feq("?NVN:CONCEPTO"));
      Message(refused, std::string(kUnknownConceptCaption), MessageIcon::kExclamation);
      return kLevelNotify;
    }
  }
  if (n.OPERACION.is_null()) n.OPERACION.MarkNotNull();
  if (Clip(n.OPERACION.value()).empty()) n.OPERACION = " ";
  if (Request == request::kInsert) {
    // The key and the call go together, so that no other procedure's key
    // is in force between them.
    model::CNS& cns = tables_->cns.buffer();
    glo().MODULO = kNumberingModule;
    if (!OGENCNS(conn(), glo().MODULO.value(), cns, thread().errors())) {
      // No number: nothing is stored with a number that is not this row's.
      std::string text = std::string(kNumberingText) + thread().errors().file_message();
      if (ErrorClass* errors = module().ErrorManagerRef) {
        errors->ThrowMessage(msg::kNotice, text);
      } else {
        Message(text, std::string(kErrorCaption), MessageIcon::kExclamation);
      }
      return kLevelNotify;
    }
    n.NUMERO = static_cast<double>(cns.CONSECUTIVO.value());
  }
  CALCULA_VALOR_MONEDA();
  if (WithAgreements()) {
    model::CPTV& cptv = tables_->cptv.buffer();
    cptv.Clear();
    cptv.CONCEPTO = n.CONCEPTO.value();
    cptv.CONVENIO = n.CONVENIO.value();
    if (tables_->cptv.file().TryFetch(cptv.CPTVLLAVE) == kLevelBenign)
      n.CPTCONVENIO = cptv.CPTCONVENIO.value();
  }
  // The class library takes the window's values again: show what was set.
  window().Display();
  return SecuredWindow::TakeCompleted();
}

void NoveltyForm::WriteAuditTrail() {
  if (Clip(audit_setting_).empty()) return;
  const std::string after = NoveltyImage(nvn());
  if (Response != response::kCompleted) return;
  if (before_image_ == after && Request != request::kDelete) return;
  const std::string user = module().ZEB.USUARIO.value();
  ErrorStatus& status = thread().errors();
  MAKELOG(conn(), audit_setting_, kAuditTable, before_image_, kAuditBefore, user, Today(), Clock(), status);
  MAKELOG(conn(), audit_setting_, kAuditTable, after, Request, user, Today(), Clock(), status);
}

}  // namespace koru
