// The list exporter through the scripted screen: each format written and
// read back (the Excel and Word packages unzipped), escaping, the chosen
// columns in their order, the formats offered, the default file name from
// the file base, the replace question, a missing folder, a file that cannot
// be written, cancelling, and an unattended run.
#include "platform/zeb80/win_exp_excel.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/session_fixture.h"
#include "model/q6.h"
#include "model/qdat.h"
#include "model/qhl6.h"
#include "platform/runtime/strings.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps bytes and line ends exactly as written. A path that cannot be opened gives ""
// and no error, so a test has to look for text it expects and not only for text that must be
// absent.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every entry of a zip package by name.
std::map<std::string, std::string> Unzip(const fs::path& path) {
  std::map<std::string, std::string> entries;
  int code = 0;
  // ZIP_CHECKCONS has libzip check the archive's structure while opening, so a damaged package
  // fails here and is not read in part.
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    ADD_FAILURE() << "not a zip package: " << path << " (" << code << ")";
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    // The buffer has the entry's unpacked size; zip_fread answers the bytes it delivered, so a
    // short read shows up in the comparison below.
    std::string data(stat.size, '\0');
    EXPECT_EQ(zip_fread(file, data.data(), stat.size), static_cast<zip_int64_t>(stat.size));
    zip_fclose(file);
    // Keys are full names inside the package, such as "xl/worksheets/sheet1.xml", without a
    // leading "/".
    entries[stat.name] = data;
  }
  zip_close(archive);
  return entries;
}

// "" when `xml` is one well-formed element after an optional declaration:
// every tag opened is closed in order, attributes are quoted and every "&"
// starts an entity; otherwise what is wrong.
std::string XmlProblem(std::string_view xml) {
  // Stack of the elements opened and not yet closed; the innermost is at the back. An empty stack
  // means the scan is outside the root.
  std::vector<std::string> open;
  int roots = 0;
  size_t at = 0;
  while (at < xml.size()) {
    char ch = xml[at];
    if (ch == '&') {
      size_t end = xml.find(';', at);
      // Without a ";" the entity is empty and is refused, so `end` is a real position when the
      // scan moves on. In "a & b; c" the entity would be " b", refused as unknown; "&#39;" passes
      // on its "#" alone.
      std::string_view entity = xml.substr(at + 1, end == std::string_view::npos ? 0 : end - at - 1);
      if (entity != "amp" && entity != "lt" && entity != "gt" && entity != "quot" && entity != "apos" &&
          (entity.empty() || entity[0] != '#'))
        return "bare & at " + std::to_string(at);
      at = end + 1;
      continue;
    }
    // The ">" that ends a tag is consumed by the tag scan below, so one met here is text. XML
    // tolerates that; this check is stricter and takes it as a missed escape.
    if (ch == '>') return "bare > at " + std::to_string(at);
    if (ch != '<') {
      // Only white space may stand before or after the root, such as the line break that follows
      // the declaration.
      if (open.empty() && ch != ' ' && ch != '\n' && ch != '\r' && ch != '\t')
        return "text outside the root at " + std::to_string(at);
      ++at;
      continue;
    }
    size_t end = at + 1;
    char quote = 0;
    // Inside quotes a ">" does not end the tag and the other kind of quote has no meaning: in `<a
    // t="x>y">` the tag ends at the last ">".
    while (end < xml.size() && (quote || xml[end] != '>')) {
      if (quote && xml[end] == quote)
        quote = 0;
      else if (!quote && (xml[end] == '"' || xml[end] == '\''))
        quote = xml[end];
      else if (!quote && xml[end] == '<')
        return "< inside a tag at " + std::to_string(end);
      ++end;
    }
    // Reached when no ">" follows, and also when an attribute's quote is never closed, since the
    // scan then runs to the end.
    if (end >= xml.size()) return "unclosed tag at " + std::to_string(at);
    std::string_view tag = xml.substr(at + 1, end - at - 1);
    at = end + 1;
    // The declaration is neither an element to close nor a root.
    if (tag.front() == '?') continue;
    if (tag.front() == '/') {
      std::string name(tag.substr(1));
      // Only the innermost open element may close: for `<a><b></a>` the answer is that "</a>"
      // closes nothing open.
      if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
      open.pop_back();
      continue;
    }
    // A self-closed element never goes on the stack, and the name stops at the first blank or "/":
    // `<br/>` gives "br".
    bool closed = tag.back() == '/';
    std::string name(tag.substr(0, tag.find_first_of(" /\t\n")));
    // Counted before the push, while the stack still tells whether this element stands at the top
    // level; a self-closed one counts as well.
    if (open.empty()) ++roots;
    if (!closed) open.push_back(name);
  }
  if (!open.empty()) return "<" + open.back() + "> never closed";
  // Empty text ends here with "0 root elements", so an empty part of a package does not pass as
  // well-formed.
  if (roots != 1) return std::to_string(roots) + " root elements";
  return "";
}

// Drops the "\r" of a Windows line end, so the comparisons hold with either kind of line end. A
// blank line in the middle is kept, but a line end at the very end adds no extra line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// SetUp copies these into the QHL6 queue. In these tests a column's id is also its position,
// counted from 1, and that of its value in each row.
struct Column {
  int id;
  std::string title;
  int width;
  std::string picture;
};

// Four columns, of which the selector exports 1, 3 and 2 in that order.
const std::vector<Column> kColumns = {
    {1, "Concepto", 4, "@s4"},
    {2, "Descripción", 15, "@s30"},
    {3, "Valor", 10, "@n-10.2"},
    {4, "Notas", 10, "@s20"},
};
// Each row carries a hard case: markup and double quotes; the ASCII separator with apostrophes and
// a negative number; a text under a numeric picture. "no sale" stands in the column that is not
// exported, so finding it in a file means a column leaked.
const std::vector<std::vector<std::string>> kRows = {
    {"0001", "Sueldo <básico> & \"extra\"", "1234.5", "no sale"},
    {"0002", "Horas; 'nocturnas'", "-12", ""},
    {"0003", "Línea", "abc", "x"},
};
// The first format named is the one the dialog starts with, so tests that choose none export HTML.
constexpr std::string_view kFormatList = "HTML|EXCEL|WORD|ASCII|XML|PRT|";

// Runs the exporter as the procedure "Test:Export", built from the members below each time it is
// opened. A test therefore changes columns, rows, formats or opener before it opens the dialog;
// later changes have no effect on it.
class WinExpExcelTest : public testing::SessionFixture {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart; the folder is emptied
    // first in case an aborted run left files under the same id.
    folder_ = fs::temp_directory_path() / ("koru_exp_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Joined with a backslash on purpose: the exporter has to treat it as a folder separator on
    // this platform too.
    file_base_ = folder_.string() + "\\Lista_Prueba";
    procedures_.Register("Test:Export", [this](ThreadContext& thread, const ProcedureArgs&) {
      model::QHL6 qhl6;
      Queue columns(qhl6);
      for (const Column& c : columns_) {
        qhl6.ID = c.id;
        qhl6.NOMBRE = c.title;
        qhl6.LONGITUD = c.width;
        qhl6.PICT = c.picture;
        columns.Add();
      }
      model::QDAT qdat;
      Queue rows(qdat);
      for (const auto& row : rows_) {
        // C counts from 1. The buffer is filled again for each row, and the rows of a test are
        // equally long, so no value of the row before stays in it.
        for (size_t c = 0; c < row.size(); ++c) qdat.C(static_cast<int>(c + 1)) = row[c];
        rows.Add();
      }
      model::Q6 q6;
      Queue parameters(q6);
      // These go by position, so the blank ones are added too. The first holds the column ids in
      // export order, the second the separator seen in the ASCII export, the last the formats
      // offered.
      for (std::string_view p :
           {std::string_view("1,3,2,"), std::string_view(";"), std::string_view("Spanish"),
            std::string_view(), std::string_view("1"), std::string_view(), std::string_view("1"), formats_}) {
        q6.FIELDPAR = p;
        parameters.Add();
      }
      // Left empty, it makes the exporter offer the file through the screen instead.
      ExportFileOpener open;
      if (use_opener_) open = [this](ThreadContext&, const std::string& path) { opened_.push_back(path); };
      WINEXPEXCEL(thread, columns, rows, parameters, 0, "Conceptos de nómina", 0, uint8_t{0}, file_base_,
                  open);
      // Reached only once the exporter has returned, which is how tests know that the dialog
      // really ended.
      ++returned_;
    });
  }
  void TearDown() override {
    SessionFixture::TearDown();
    fs::remove_all(folder_);
  }

  // Opens the exporter, chooses `format` as the dialog shows it and
  // exports to the default file; answers the file handed to the opener.
  fs::path ExportAs(std::string_view format) {
    Open("Test:Export");
    EXPECT_EQ(screen_->Type("?EXP:FORMATO", std::string(format)), "");
    EXPECT_EQ(screen_->Press("?OK"), "");
    EXPECT_TRUE(screen_->WindowTitles().empty());
    // Holds for the first export of a test only: the counter and the list of opened files are not
    // reset, so a second call would fail here and below.
    EXPECT_EQ(returned_, 1);
    // The empty path answered on failure lets the caller go on: ReadFile then gives "" and Unzip
    // reports that it is no package.
    if (opened_.size() != 1) {
      ADD_FAILURE() << "no file was handed to the opener";
      return {};
    }
    return opened_.front();
  }

  // Folders are listed as well, and in no fixed order, so a test that expects more than one name
  // has to sort them first.
  std::vector<std::string> FolderFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
  std::string file_base_;
  std::vector<Column> columns_ = kColumns;
  std::vector<std::vector<std::string>> rows_ = kRows;
  // Only a view: a test must give it text that outlives the opening of the dialog, as a literal
  // does.
  std::string_view formats_ = kFormatList;
  bool use_opener_ = true;
  // Full paths as the exporter hands them over, one for each finished export.
  std::vector<std::string> opened_;
  int returned_ = 0;
};

TEST_F(WinExpExcelTest, DialogOffersTheHandedFormatsAndNamesTheFileAfterTheBase) {
  Open("Test:Export");
  Window* dialog = screen_->TopWindow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title, std::string(kExportTitle) + " - Conceptos de nómina");
  EXPECT_EQ(
      screen_->Find("?EXP:FORMATO")->choices,
      (std::vector<std::string>{"HTML", "Excel", "Word", "Texto ASCII", "XML", "Archivo de impresión"}));
  // The base's "\" is a folder separator; the extension follows the format.
  EXPECT_EQ(Clip(screen_->ValueOf("?EXP:ARCHIVO")), (folder_ / "Lista_Prueba.html").string());
  // The choice is matched without regard to case, and the suggested file follows it from .html to
  // .xlsx.
  EXPECT_EQ(screen_->Type("?EXP:FORMATO", "excel"), "");
  EXPECT_EQ(Clip(screen_->ValueOf("?EXP:FORMATO")), "Excel");
  EXPECT_EQ(Clip(screen_->ValueOf("?EXP:ARCHIVO")), (folder_ / "Lista_Prueba.xlsx").string());
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(WinExpExcelTest, OnlyTheFormatsOfTheListAreOffered) {
  // Lower case is accepted in the list too, and its first format decides the suggested extension,
  // here .txt.
  formats_ = "ascii|XML|";
  Open("Test:Export");
  EXPECT_EQ(screen_->Find("?EXP:FORMATO")->choices, (std::vector<std::string>{"Texto ASCII", "XML"}));
  EXPECT_EQ(Clip(screen_->ValueOf("?EXP:ARCHIVO")), (folder_ / "Lista_Prueba.txt").string());
  // A format outside the list is not taken.
  EXPECT_EQ(screen_->Type("?EXP:FORMATO", "Word"), "");
  // The typing itself reports nothing; the refusal shows only in the field going back to its
  // earlier value.
  EXPECT_EQ(Clip(screen_->ValueOf("?EXP:FORMATO")), "Texto ASCII");
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(WinExpExcelTest, HtmlIsATableWithEscapedValuesOfTheChosenColumns) {
  std::string html = ReadFile(ExportAs("HTML"));
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<tr><th>Concepto</th><th>Valor</th><th>Descripción</th></tr>"), std::string::npos);
  // The number carries the class "n"; the text beside it has its markup and quotes escaped.
  EXPECT_NE(html.find("<tr><td>0001</td><td class=\"n\">1234.5</td>"
                      "<td>Sueldo &lt;básico&gt; &amp; &quot;extra&quot;</td></tr>"),
            std::string::npos);
  EXPECT_NE(html.find("<td>Horas; &#39;nocturnas&#39;</td>"), std::string::npos);
  EXPECT_EQ(html.find("Notas"), std::string::npos);
  EXPECT_EQ(html.find("no sale"), std::string::npos);
  // Left raw, a browser would take it for a tag and hide the word.
  EXPECT_EQ(html.find("<básico>"), std::string::npos);
}

TEST_F(WinExpExcelTest, AsciiHasHeadingsThenOneLinePerRowQuotingWhatHoldsTheSeparator) {
  std::string text = ReadFile(ExportAs("Texto ASCII"));
  // The first text holds no ";" but is quoted for its double quotes, which are doubled inside; the
  // second is quoted for its ";". "Línea" needs neither.
  EXPECT_EQ(Lines(text), (std::vector<std::string>{
                             "Concepto;Valor;Descripción",
                             "0001;1234.5;\"Sueldo <básico> & \"\"extra\"\"\"",
                             "0002;-12;\"Horas; 'nocturnas'\"",
                             "0003;abc;Línea",
                         }));
}

TEST_F(WinExpExcelTest, DateColumnsAreWrittenThroughTheirPictureAndNoDateStaysBlank) {
  // Index 2 is the column with id 3, exported second.
  columns_[2] = {3, "Fecha", 10, "@d6."};
  // 82543 counts days from 28 December 1800 and falls on 26 December 2026. 0 means no date: the
  // field stays empty but keeps its separators, so the columns do not shift.
  rows_ = {{"0001", "Con fecha", "82543", ""}, {"0002", "Sin fecha", "0", ""}};
  EXPECT_EQ(Lines(ReadFile(ExportAs("Texto ASCII"))),
            (std::vector<std::string>{"Concepto;Fecha;Descripción", "0001;26.12.2026;Con fecha",
                                      "0002;;Sin fecha"}));
}

TEST_F(WinExpExcelTest, XmlIsWellFormedWithOneElementPerRowAndColumn) {
  std::string xml = ReadFile(ExportAs("XML"));
  EXPECT_EQ(XmlProblem(xml), "");
  // rfind from position 0 can match only at the very start, where XML requires the declaration to
  // be.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(xml.find("<Fila><Concepto>0001</Concepto><Valor>1234.5</Valor>"
                     "<Descripción>Sueldo &lt;básico&gt; &amp; &quot;extra&quot;</Descripción></Fila>"),
            std::string::npos);
  // A text under a numeric picture is exported as it stands, not turned into 0 or dropped.
  EXPECT_NE(
      xml.find("<Fila><Concepto>0003</Concepto><Valor>abc</Valor><Descripción>Línea</Descripción></Fila>"),
      std::string::npos);
  EXPECT_EQ(xml.find("no sale"), std::string::npos);
}

TEST_F(WinExpExcelTest, XmlElementNamesComeFromHeadingsThatAreNoNames) {
  // Blanks, a leading digit, markup and a name taken twice.
  columns_ = {
      {1, "Centro de Costo", 4, "@s4"}, {2, "2do <dato>", 4, "@s4"}, {3, "Centro de Costo", 4, "@s4"}};
  // Blanks and markup each become "_" and a leading digit gets one in front: "2do <dato>" gives
  // "_2do__dato_". A name already taken gets a number, hence "_2". The values are not cut to the
  // width of 4.
  std::string xml = ReadFile(ExportAs("XML"));
  EXPECT_EQ(XmlProblem(xml), "");
  // In the selector's order 1, 3, 2: the second "Centro de Costo" is the second element.
  EXPECT_NE(
      xml.find("<Fila><Centro_de_Costo>0001</Centro_de_Costo><Centro_de_Costo_2>1234.5</Centro_de_Costo_2>"
               "<_2do__dato_>Sueldo &lt;básico&gt; &amp; &quot;extra&quot;</_2do__dato_></Fila>"),
      std::string::npos);
  // The heading as the clerk wrote it survives in an attribute, escaped.
  EXPECT_NE(xml.find("titulo=\"2do &lt;dato&gt;\""), std::string::npos);
}

TEST_F(WinExpExcelTest, PrintFileLaysTheColumnsOutInTheirWidths) {
  std::string text = ReadFile(ExportAs("Archivo de impresión"));
  std::vector<std::string> lines = Lines(text);
  // A title, a line not checked here, the headings, the rule and three rows.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Conceptos de nómina");
  // Widths 4, 10 and 15; numbers to the right.
  EXPECT_EQ(lines[2], "Conc      Valor Descripción");
  EXPECT_EQ(lines[3], "---- ---------- ---------------");
  // "Sueldo <básico>" is 15 characters but 16 bytes in UTF-8, so it fits whole only if widths
  // count characters. The text after it is cut.
  EXPECT_EQ(lines[4], "0001     1234.5 Sueldo <básico>");
  EXPECT_EQ(lines[5], "0002        -12 Horas; 'nocturn");
  // "abc" is set to the right as well: alignment follows the column's picture, not the value. The
  // last column is not padded, so the line ends with its text.
  EXPECT_EQ(lines[6], "0003        abc Línea");
}

TEST_F(WinExpExcelTest, ExcelWorkbookHasHeadingsNumbersForNumericPicturesAndTextOtherwise) {
  fs::path path = ExportAs("Excel");
  EXPECT_EQ(path.extension(), ".xlsx");
  auto entries = Unzip(path);
  ASSERT_TRUE(entries.count("[Content_Types].xml"));
  ASSERT_TRUE(entries.count("xl/workbook.xml"));
  ASSERT_TRUE(entries.count("xl/worksheets/sheet1.xml"));
  for (const auto& [name, data] : entries)
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      EXPECT_EQ(XmlProblem(data), "") << name;
    }
  const std::string& sheet = entries["xl/worksheets/sheet1.xml"];
  // Constant-memory workbooks hold their texts in the cells.
  EXPECT_NE(sheet.find("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Concepto</t></is></c>"),
            std::string::npos);
  EXPECT_NE(sheet.find("<c r=\"C1\" s=\"1\" t=\"inlineStr\"><is><t>Descripción</t></is></c>"),
            std::string::npos);
  // As text the code keeps its leading zeros; a number would show as 1.
  EXPECT_NE(sheet.find("<c r=\"A2\" t=\"inlineStr\"><is><t>0001</t></is></c>"), std::string::npos);
  // No type and a bare <v> make this a real number that Excel can add up.
  EXPECT_NE(sheet.find("<c r=\"B2\"><v>1234.5</v></c>"), std::string::npos);
  EXPECT_NE(sheet.find("<c r=\"B3\"><v>-12</v></c>"), std::string::npos);
  // A value that is no number falls back to text, even in a numeric column.
  EXPECT_NE(sheet.find("<c r=\"B4\" t=\"inlineStr\"><is><t>abc</t></is></c>"), std::string::npos);
  // Quotes need no escape inside an element's text, so they stay plain here, unlike in the HTML
  // and Word exports.
  EXPECT_NE(
      sheet.find("<c r=\"C2\" t=\"inlineStr\"><is><t>Sueldo &lt;básico&gt; &amp; \"extra\"</t></is></c>"),
      std::string::npos);
  EXPECT_EQ(sheet.find("no sale"), std::string::npos);
}

TEST_F(WinExpExcelTest, WordDocumentIsAPackageWithATableOfTheRows) {
  fs::path path = ExportAs("Word");
  auto entries = Unzip(path);
  ASSERT_TRUE(entries.count("[Content_Types].xml"));
  ASSERT_TRUE(entries.count("_rels/.rels"));
  ASSERT_TRUE(entries.count("word/document.xml"));
  // No filter by extension here: a part that is not XML would fail this test.
  for (const auto& [name, data] : entries) EXPECT_EQ(XmlProblem(data), "") << name;
  // A reader finds the main document through this relation, not by its file name.
  EXPECT_NE(entries["_rels/.rels"].find("Target=\"word/document.xml\""), std::string::npos);
  // Every part the content types name is in the package.
  const std::string& types = entries["[Content_Types].xml"];
  for (size_t at = types.find("PartName=\"/"); at != std::string::npos;
       at = types.find("PartName=\"/", at + 1)) {
    // 11 is the length of `PartName="/`; the slash is skipped because entry names in the zip have
    // none.
    size_t begin = at + 11;
    std::string part = types.substr(begin, types.find('"', begin) - begin);
    EXPECT_TRUE(entries.count(part)) << part;
  }
  const std::string& document = entries["word/document.xml"];
  EXPECT_NE(document.find("<w:tbl>"), std::string::npos);
  EXPECT_NE(document.find(">Descripción</w:t>"), std::string::npos);
  EXPECT_NE(document.find(">Sueldo &lt;básico&gt; &amp; &quot;extra&quot;</w:t>"), std::string::npos);
  EXPECT_NE(document.find(">Horas; &#39;nocturnas&#39;</w:t>"), std::string::npos);
  // A heading row and one row per list row.
  size_t rows = 0;
  // The closing ">" in the search keeps tags such as <w:trPr> out of the count.
  for (size_t at = document.find("<w:tr>"); at != std::string::npos; at = document.find("<w:tr>", at + 1))
    ++rows;
  EXPECT_EQ(rows, kRows.size() + 1);
  EXPECT_EQ(document.find("no sale"), std::string::npos);
}

TEST_F(WinExpExcelTest, WithoutAnOpenerTheFileGoesToTheScreensFileOffer) {
  use_opener_ = false;
  Open("Test:Export");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(screen_->OpenedFiles(), (std::vector<std::string>{(folder_ / "Lista_Prueba.html").string()}));
}

TEST_F(WinExpExcelTest, CancellingWritesNothing) {
  Open("Test:Export");
  EXPECT_EQ(screen_->Press("?Cancel"), "");
  // The dialog ended normally; it was not merely left open with nothing written yet.
  EXPECT_EQ(returned_, 1);
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(WinExpExcelTest, AnExistingFileIsReplacedOnlyWhenTheClerkSaysSo) {
  fs::path path = folder_ / "Lista_Prueba.txt";
  // The temporary stream closes at the end of the statement, so the old text is on disk before the
  // export starts.
  std::ofstream(path) << "anterior";
  Open("Test:Export");
  EXPECT_EQ(screen_->Type("?EXP:FORMATO", "Texto ASCII"), "");
  // The answer has to be lined up before the press, because the question comes up while the press
  // is being handled.
  screen_->ExpectMessage(std::string(kExportReplaceText), kButtonNo);
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(ReadFile(path), "anterior");
  // After "No" the dialog stays open with its entries, and the second press below depends on that.
  ASSERT_FALSE(screen_->WindowTitles().empty());
  screen_->ExpectMessage(std::string(kExportReplaceText), kButtonYes);
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(Lines(ReadFile(path)).at(0), "Concepto;Valor;Descripción");
  // One name also shows that no intermediate file stayed beside the result.
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"Lista_Prueba.txt"}));
}

TEST_F(WinExpExcelTest, MissingFolderOrUnwritableFileIsToldAndLeavesNoFile) {
  Open("Test:Export");
  // The exporter does not create the folder: it tells the clerk and keeps the dialog open for
  // another name.
  EXPECT_EQ(screen_->Type("?EXP:ARCHIVO", (folder_ / "no_existe" / "lista.html").string()), "");
  screen_->ExpectMessage(std::string(kExportNoFolderText), kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");
  ASSERT_FALSE(screen_->WindowTitles().empty());

  // A folder stands where the file would go: the written file cannot take its name.
  fs::create_directory(folder_ / "ocupado.xlsx");
  // One format is a zip package, the other plain text; both must fail in the same way.
  for (std::string_view format : {"Excel", "Texto ASCII"}) {
    EXPECT_EQ(screen_->Type("?EXP:FORMATO", std::string(format)), "");
    // Typed after the format, since choosing a format can change the suggested name. An extension
    // the clerk gives is kept, so the text export also aims at the occupied name.
    EXPECT_EQ(screen_->Type("?EXP:ARCHIVO", (folder_ / "ocupado.xlsx").string()), "");
    screen_->ExpectMessage(std::string(kExportWriteFailedText), kButtonOk);
    EXPECT_EQ(screen_->Press("?OK"), "");
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"ocupado.xlsx"})) << format;
    // Nor may the export end up inside the folder that holds the name.
    EXPECT_TRUE(fs::is_empty(folder_ / "ocupado.xlsx"));
  }
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(screen_->Press("?Cancel"), "");
}

TEST_F(WinExpExcelTest, AFileNameWithoutFolderGoesToTheBasesFolder) {
  Open("Test:Export");
  // A bare name is taken from the folder of the file base, not from the program's current folder,
  // and gets the extension of the chosen format.
  EXPECT_EQ(screen_->Type("?EXP:ARCHIVO", "otra"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(opened_, (std::vector<std::string>{(folder_ / "otra.html").string()}));
  EXPECT_TRUE(fs::exists(folder_ / "otra.html"));
}

TEST_F(WinExpExcelTest, InABrowserSessionTheFileStaysInTheOutputFolderUnderTheNameTheClerkKnows) {
  // Set before the dialog opens, so the suggested name is already relative to this folder.
  screen_->SetOutputFolder(folder_);
  fs::create_directory(folder_ / "listas");
  Open("Test:Export");
  EXPECT_EQ(Clip(screen_->ValueOf("?EXP:ARCHIVO")), "Lista_Prueba.html");

  // Names that leave the folder, or name a server path, are refused and the dialog stays.
  for (const std::string& name :
       {std::string("../fuera"), std::string("listas\\..\\..\\fuera.html"), std::string("/tmp/fuera.html"),
        (folder_ / "lista.html").string(), std::string("C:\\datos\\lista.html")}) {
    // "listas\..\..\fuera.html" begins in a real subfolder and leaves only with its second step
    // up. The full path to lista.html does point into the output folder and is refused all the
    // same.
    EXPECT_EQ(screen_->Type("?EXP:ARCHIVO", name), "");
    screen_->ExpectMessage(std::string(kExportOutsideFolderText), kButtonOk);
    EXPECT_EQ(screen_->Press("?OK"), "") << name;
    ASSERT_FALSE(screen_->WindowTitles().empty()) << name;
  }
  // This name stays inside the output folder, so the complaint is about the missing folder, not
  // about leaving it.
  EXPECT_EQ(screen_->Type("?EXP:ARCHIVO", "no_existe\\lista"), "");
  screen_->ExpectMessage(std::string(kExportNoFolderText), kButtonOk);
  EXPECT_EQ(screen_->Press("?OK"), "");

  // A file of the clerk's folder only waits for its download: a new export
  // replaces it without asking, and its download follows.
  std::ofstream(folder_ / "listas" / "mia.html") << "anterior";
  // No answer is lined up for the replace question, as it must not come up; the list of messages
  // at the end confirms that.
  EXPECT_EQ(screen_->Type("?EXP:ARCHIVO", "listas\\mia"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_TRUE(screen_->WindowTitles().empty());
  // The opener receives the path with symbolic links resolved, and the temporary folder may be
  // behind one; hence canonical on this side too.
  EXPECT_EQ(opened_, (std::vector<std::string>{fs::canonical(folder_ / "listas" / "mia.html").string()}));
  EXPECT_NE(ReadFile(folder_ / "listas" / "mia.html"), "anterior");
  // This is where "../fuera" would have landed.
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "fuera.html"));

  // What the clerk was told names files as the clerk knows them, never the server's folder.
  std::vector<std::string> told;
  for (const MessageBoxSpec& box : screen_->Messages()) told.push_back(box.text);
  // Five refused names and one missing folder. The folder is named after the "|" as it was typed,
  // relative to the output folder.
  EXPECT_EQ(told,
            (std::vector<std::string>{
                std::string(kExportOutsideFolderText), std::string(kExportOutsideFolderText),
                std::string(kExportOutsideFolderText), std::string(kExportOutsideFolderText),
                std::string(kExportOutsideFolderText), std::string(kExportNoFolderText) + "|no_existe"}));
}

TEST(WinExpExcelUnattended, WritesNothingAndSaysSoInTheLog) {
  fs::path folder = fs::temp_directory_path() / ("koru_exp_u_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::vector<std::string> log;
  {
    // A screen with nobody at it, and no database connection. The block ends the session before
    // the folder and the log are examined.
    Session session(std::make_unique<NullScreen>(),
                    [](std::string*) { return std::unique_ptr<Connection>(); });
    session.SetLogSink([&log](const std::string& line) { log.push_back(line); });
    bool opened = false;
    session.Start([&](ThreadContext& thread) {
      model::QHL6 qhl6;
      Queue columns(qhl6);
      qhl6.ID = 1;
      qhl6.NOMBRE = "Concepto";
      columns.Add();
      model::QDAT qdat;
      Queue rows(qdat);
      qdat.C(1) = "0001";
      rows.Add();
      // The parameters stay empty: the run has to stop before it needs a column choice or a
      // format.
      model::Q6 q6;
      Queue parameters(q6);
      WINEXPEXCEL(thread, columns, rows, parameters, 0, "Lista", 0, uint8_t{0}, folder.string() + "\\Lista",
                  [&opened](ThreadContext&, const std::string&) { opened = true; });
    });
    ASSERT_TRUE(session.WaitIdle(10000));
    EXPECT_FALSE(opened);
  }
  EXPECT_TRUE(fs::is_empty(folder));
  fs::remove_all(folder);
  // Stops the test here, because front() on an empty log would be undefined.
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.front().find(std::string(kExportTitle)), std::string::npos);
}

}  // namespace
}  // namespace koru
