// The report engine over a small table of rows: groups, sums, running
// totals, page breaks, fonts, page files, the page stamp, the PDF and the
// preview images.
#include "platform/report/report_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/report/page_stamp.h"
#include "platform/report/render.h"
#include "platform/report/wmf.h"

namespace koru::report {
namespace {

namespace fs = std::filesystem;

// One input line. Engine never sees this type: the layout's callbacks read the fields of whichever
// row current_ points at.
struct Row {
  std::string code;
  double hours;
  double value;
};

// Owns a scratch folder for the page files and the row that the layout callbacks read. A test
// builds a layout with MakeLayout, prints it with Run and reads the files back with Texts or
// Slurp.
class ReportEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests that run at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("koru-report-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same id may have left, because some tests check that
    // the folder ends up empty.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A report of the rows grouped by code: the header shows the group of
  // the row that starts the page, each group ends in "Total" with its sums,
  // and the page footer carries the running sums.
  Layout MakeLayout(int body_height) {
    // The callbacks below capture this and read row() when they are called, not when the layout is
    // built. The layout must therefore not outlive the fixture, and current_ must be set before
    // the engine asks for a value.
    Layout l;
    l.paper_width = 11000;
    l.paper_height = 11000;
    l.body_x = 229;
    l.body_y = 1979;
    l.body_width = 8219;
    // The tallest body used here, 8292, ends at 1979 + 8292 = 10271, just above the page footer at
    // 10313.
    l.body_height = body_height;
    l.page_header = Band{250, 250, 8219, 1698, {}};
    // Printed as a literal text; StampPageFile later overwrites it in the finished file, once the
    // number of pages is known.
    l.page_header.Add({.name = "?STRPGN",
                       .kind = ControlKind::kText,
                       .x = 6365,
                       .y = 52,
                       .text = std::string(kPagePlaceholder)});
    l.page_header.Add({.name = "?CAMPO",
                       .kind = ControlKind::kValue,
                       .x = 2667,
                       .y = 990,
                       .value = [this] { return Value(row().code); },
                       .picture = "s16"});
    l.group_header.height = 240;
    l.group_header.Add({.kind = ControlKind::kValue,
                        .x = 385,
                        .y = 31,
                        .value = [this] { return Value("G " + row().code); },
                        .picture = "s16"});
    l.detail.height = 167;
    l.detail.Add({.kind = ControlKind::kValue,
                  .x = 10,
                  .y = 10,
                  .value = [this] { return Value(row().code); },
                  .picture = "s4"});
    // The picture gives four decimals, so 1.5 prints as "1.5000".
    l.detail.Add({.kind = ControlKind::kValue,
                  .x = 3615,
                  .y = 10,
                  .value = [this] { return Value(row().hours); },
                  .picture = "n-15.4b",
                  .align = Align::kRight});
    l.group_footer.height = 188;
    l.group_footer.Add({.kind = ControlKind::kText, .x = 573, .y = 10, .text = "Total  "});
    // A group closes only when a row with another code arrives, and by then row() is already that
    // next row. The tests still expect the code of the closed group here: "A" under group A,
    // although B is current.
    l.group_footer.Add({.kind = ControlKind::kValue,
                        .x = 948,
                        .y = 10,
                        .value = [this] { return Value(row().code); },
                        .picture = "s50"});
    // A sum without a scope starts again with each group: 1.5 + 2 gives 3.5000 for A, then B shows
    // 4.0000 and not 7.5000.
    l.group_footer.Add({.kind = ControlKind::kSum,
                        .x = 3635,
                        .y = 10,
                        .value = [this] { return Value(row().hours); },
                        .picture = "n-15.4b",
                        .align = Align::kRight});
    l.group_footer.Add({.kind = ControlKind::kSum,
                        .x = 4573,
                        .y = 10,
                        .value = [this] { return Value(row().value); },
                        .picture = "n-15.2b",
                        .align = Align::kRight});
    l.page_footer = Band{229, 10313, 8198, 219, {}};
    l.page_footer.Add({.kind = ControlKind::kText, .x = 1927, .y = 10, .text = "Total General"});
    // The running scope carries across groups and pages, so this sum is not reset when a group
    // footer prints.
    l.page_footer.Add({.kind = ControlKind::kSum,
                       .x = 4573,
                       .y = 10,
                       .value = [this] { return Value(row().value); },
                       .picture = "n-15.2b",
                       .align = Align::kRight,
                       .scope = SumScope::kRunning});
    // Rows must arrive with equal codes next to each other, since a group ends where this key
    // changes.
    l.group_key = [this] { return row().code; };
    return l;
  }

  // Runs the report over `rows` and answers its page files.
  std::vector<fs::path> Run(Layout layout, const std::vector<Row>& rows) {
    PageFiles files(folder_, "p");
    Engine engine(std::move(layout), files);
    // The row is made current before PrintDetail because the callbacks read it during that call.
    // Afterwards current_ still points into `rows`, so nothing may read a layout value once the
    // caller's rows are gone.
    for (const Row& r : rows) {
      current_ = &r;
      engine.PrintDetail();
    }
    // Closes the last group and the last page, so the file list is complete only after this call.
    engine.Finish();
    EXPECT_EQ(engine.error(), "");
    return files.files();
  }

  // The texts of a page file, in drawing order, blanks trimmed.
  static std::vector<std::string> Texts(const fs::path& file) {
    std::vector<std::string> out;
    // A function that returns a value cannot use ASSERT, so an unreadable page is recorded as a
    // failure and answered with an empty list.
    std::optional<Page> page = ReadWmfFile(file);
    EXPECT_TRUE(page.has_value()) << file;
    if (!page) return out;
    for (const PageItem& item : page->items)
      if (const auto* t = std::get_if<PageText>(&item)) {
        std::string s = t->text;
        // For a text of blanks only, the first erase removes everything and the second then starts
        // at npos + 1 = 0, which leaves an empty string. Such an item would still be listed, so
        // the expected lists also prove that no blank texts were drawn.
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        out.push_back(s);
      }
    return out;
  }

  // Reads the raw bytes; a file that cannot be opened gives an empty string, which the searches on
  // the result then report.
  static std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  const Row& row() const { return *current_; }

  fs::path folder_;
  static inline const Row kBlankRow{"", 0, 0};
  const Row* current_ = &kBlankRow;  // what the buffer holds before the first row
};

// A body with room for a group header and two details, or four details.
constexpr int kSmallBody = 700;
// Group A sums to 3.5 hours and 30.25, group B to 4 and 40, and the whole report to 70.25.
const std::vector<Row> kThreeRows = {{"A", 1.5, 10}, {"A", 2, 20.25}, {"B", 4, 40}};

// Everything fits on one page, so the list checks the full drawing order: page header, then
// header, details and footer of each group, then the page footer.
TEST_F(ReportEngineTest, GroupsCloseWithTheirOwnSumsAndThePageFooterWithTheGrandTotal) {
  auto pages = Run(MakeLayout(8292), kThreeRows);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"Pagina xxxxx de xxxxx",
                                                       "A",  // page header
                                                       "G A",
                                                       "A",
                                                       "1.5000",
                                                       "A",
                                                       "2.0000",  // group A
                                                       "Total",
                                                       "A",
                                                       "3.5000",
                                                       "30.25",  // its footer
                                                       "G B",
                                                       "B",
                                                       "4.0000",
                                                       "Total",
                                                       "B",
                                                       "4.0000",
                                                       "40.00",  // group B
                                                       "Total General",
                                                       "70.25"}));
}

// The group header takes 240 and a detail 167. Page one holds 240 + 2 * 167 = 574, as a third
// detail would need 741 of the 700. Page two holds 4 * 167 = 668, and page three the last detail
// with the group footer, 167 + 188 = 355.
TEST_F(ReportEngineTest, EveryPageFooterShowsTheRunningTotalOfTheLinesPrintedSoFar) {
  // Seven rows of one group take three pages of the small body: 2, 4 and 1.
  std::vector<Row> rows(7, Row{"A", 1, 10});
  auto pages = Run(MakeLayout(kSmallBody), rows);
  ASSERT_EQ(pages.size(), 3u);
  std::vector<std::string> footers;
  // The running sum is the last control of the page footer, hence the last text drawn on each
  // page.
  for (const auto& p : pages) footers.push_back(Texts(p).back());
  EXPECT_EQ(footers, (std::vector<std::string>{"20.00", "60.00", "70.00"}));
  auto last = Texts(pages[2]);
  // The group sum spans all three pages: seven rows of 1 hour and 10 each, not just the one row on
  // this page.
  EXPECT_EQ(std::vector<std::string>(last.end() - 6, last.end()),
            (std::vector<std::string>{"Total", "A", "7.0000", "70.00", "Total General", "70.00"}));
}

TEST_F(ReportEngineTest, APageBreakAfterEachGroupStartsEveryLaterGroupOnItsOwnPage) {
  Layout layout = MakeLayout(8292);
  layout.group_footer.page_break_after = true;
  // The running total still crosses the forced breaks, so the last page ends in 1 + 2 + 3 = 6.00.
  auto pages = Run(std::move(layout), {{"A", 1, 1}, {"B", 1, 2}, {"C", 1, 3}});
  ASSERT_EQ(pages.size(), 3u);  // no empty page after the last group
  for (size_t i = 0; i < pages.size(); ++i) {
    auto texts = Texts(pages[i]);
    std::string group(1, static_cast<char>('A' + i));
    // Index 0 is the page placeholder, 1 the page header's code and 2 the group header.
    EXPECT_EQ(texts[1], group) << "page header shows the group that starts the page";
    EXPECT_EQ(texts[2], "G " + group);
  }
  EXPECT_EQ(Texts(pages[2]).back(), "6.00");
}

// Finish alone must open and close a page. The callbacks read kBlankRow here, and neither its
// empty code nor the zero total draws a text, so only the two fixed texts remain.
TEST_F(ReportEngineTest, AReportWithoutRowsStillHasOnePageWithItsHeaderAndFooter) {
  auto pages = Run(MakeLayout(8292), {});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"Pagina xxxxx de xxxxx", "Total General"}));
}

TEST_F(ReportEngineTest, TheCallersFontReplacesEveryControlsFontAndLandscapeTurnsThePaper) {
  Layout layout = MakeLayout(8292);
  // The paper is given upright, 8500 by 11000; landscape swaps the two, so the page reads back as
  // 11000 by 8500.
  layout.paper_width = 8500;
  layout.landscape = true;
  Font chosen{.typeface = "Courier New", .points = 10, .weight = 700, .italic = true, .color = 0x0000FF};
  layout.ReplaceFont(chosen);
  auto pages = Run(std::move(layout), kThreeRows);
  std::optional<Page> page = ReadWmfFile(pages.at(0));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->width, 11000);
  EXPECT_EQ(page->height, 8500);
  int texts = 0;
  for (const PageItem& item : page->items)
    if (const auto* t = std::get_if<PageText>(&item)) {
      ++texts;
      // Compares the whole font, so typeface, size, weight, italic and colour must all survive the
      // page file as well.
      EXPECT_EQ(t->font, chosen) << t->text;
    }
  // Guards against a page with few or no texts, on which the loop above would pass without
  // checking much.
  EXPECT_GT(texts, 10);
}

TEST_F(ReportEngineTest, APageThatCannotBeWrittenStopsTheRunAndDiscardRemovesThePagesWritten) {
  {
    // The subfolder does not exist and is not created, so the first page fails to write. Further
    // PrintDetail calls and Finish must still be harmless, and a page that failed must not be
    // listed.
    PageFiles files(folder_ / "missing", "p");
    Engine engine(MakeLayout(kSmallBody), files);
    for (int i = 0; i < 7; ++i) engine.PrintDetail();
    engine.Finish();
    EXPECT_NE(engine.error(), "");
    EXPECT_TRUE(files.files().empty());
  }
  PageFiles files(folder_, "p");
  Engine engine(MakeLayout(kSmallBody), files);
  // No row is set, so kBlankRow prints seven times as a single group; page breaks depend on
  // heights alone, which gives the same three pages.
  for (int i = 0; i < 7; ++i) engine.PrintDetail();
  engine.Finish();
  ASSERT_EQ(files.files().size(), 3u);
  files.Discard();
  EXPECT_TRUE(files.files().empty());
  EXPECT_TRUE(fs::is_empty(folder_));
}

// Three digits is a minimum width, not a limit: 42 is padded to 042, while 1000 keeps its four
// digits instead of being cut.
TEST(ReportPageFiles, PageNumbersHaveThreeDigitsAndWidenPastNineHundredNinetyNine) {
  struct Case {
    size_t number;
    const char* name;
  } cases[] = {{1, "BASE001.wmf"},
               {42, "BASE042.wmf"},
               {999, "BASE999.wmf"},
               {1000, "BASE1000.wmf"},
               {123456, "BASE123456.wmf"}};
  for (const Case& c : cases) EXPECT_EQ(NumberedName("BASE", c.number, ".wmf"), c.name);
}

TEST(ReportWmf, ThePageReadBackIsThePageWritten) {
  Page page;
  page.width = 11000;
  page.height = 11000;
  Font bold{.typeface = "Draft 12cpi", .points = 8, .weight = 700, .color = 0x112233};
  page.items.emplace_back(PageText{100, 200, Align::kLeft, Font{}, "Período Nómina"});
  page.items.emplace_back(PageText{5000, 300, Align::kRight, bold, "1,234.50"});
  // The trailing blanks belong to the text and must come back, and the accented letters above must
  // survive the file's encoding.
  page.items.emplace_back(PageText{4000, 400, Align::kCenter, Font{}, "Informe de Novedades  "});
  page.items.emplace_back(PageLine{0, 500, 8000, 500, 10});
  // A row of three pixels is 9 bytes, while Windows bitmaps pad rows to a multiple of four. The
  // uneven size and the distinct values reveal wrong padding, swapped rows or swapped colour
  // channels.
  Image img{3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
  page.items.emplace_back(PageBitmap{83, 167, 656, 865, img});
  std::optional<Page> back = ReadWmf(WriteWmf(page));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->items.size(), page.items.size());
  for (size_t i = 0; i < 3; ++i) {
    const auto& a = std::get<PageText>(page.items[i]);
    const auto& b = std::get<PageText>(back->items[i]);
    EXPECT_EQ(b.text, a.text);
    EXPECT_EQ(std::tie(b.x, b.y), std::tie(a.x, a.y));
    EXPECT_EQ(b.align, a.align);
    EXPECT_EQ(b.font, a.font);
  }
  EXPECT_EQ(std::get<PageLine>(back->items[3]).x2, 8000);
  const auto& bitmap = std::get<PageBitmap>(back->items[4]);
  EXPECT_EQ(std::make_tuple(bitmap.x, bitmap.y, bitmap.width, bitmap.height),
            std::make_tuple(83, 167, 656, 865));
  EXPECT_EQ(bitmap.image.rgb, img.rgb);
  // Input that is no metafile gives an empty optional rather than a blank page.
  EXPECT_FALSE(ReadWmf("not a metafile at all, just some text bytes"));
}

// The arguments are the page count first, then the page number: 3, 2 gives "Pagina 2 de 3".
TEST_F(ReportEngineTest, TheStampWritesThePageNumberAndCountIntoThePlaceholderInPlace) {
  auto pages = Run(MakeLayout(kSmallBody), std::vector<Row>(7, Row{"A", 1, 10}));
  ASSERT_EQ(pages.size(), 3u);
  auto size_before = fs::file_size(pages[1]);
  auto before = Texts(pages[1]);
  EXPECT_EQ(StampPageFile(pages[1], 3, 2), "");
  EXPECT_EQ(fs::file_size(pages[1]), size_before);
  auto after = Texts(pages[1]);
  EXPECT_EQ(after[0], "Pagina 2 de 3");
  // Puts the old placeholder text back so that one comparison covers the remaining texts.
  after[0] = before[0];
  EXPECT_EQ(after, before) << "nothing else on the page changes";
  // Searches the raw bytes because Texts trims blanks. The placeholder has 21 characters and the
  // stamp 13, so 8 blanks fill the rest and the file keeps its size.
  std::string raw = Slurp(pages[1]);
  EXPECT_NE(raw.find("Pagina 2 de 3        "), std::string::npos)
      << "the stamp keeps the placeholder's width";

  // A number past the count, a number of zero, and a count of six digits where the placeholder has
  // room for five.
  struct Refused {
    long count, number;
  } refused[] = {{3, 4}, {3, 0}, {123456, 1}};
  for (const auto& r : refused)
    EXPECT_NE(StampPageFile(pages[0], r.count, r.number), "") << r.count << " " << r.number;
  // The largest values fit the placeholder exactly. That this works on the same file shows the
  // refused calls left it fit for stamping.
  EXPECT_EQ(StampPageFile(pages[0], 99999, 99999), "");
  EXPECT_EQ(Texts(pages[0])[0], "Pagina 99999 de 99999");
  EXPECT_NE(StampPageFile(folder_ / "missing.wmf", 1, 1), "");
}

// libwmf's wmf2svg, a reader of its own, opens every page file.
TEST_F(ReportEngineTest, AnIndependentReaderOpensEveryPageFile) {
  if (std::system("command -v wmf2svg >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "wmf2svg (package libwmf-bin) is not installed";
  Layout layout = MakeLayout(kSmallBody);
  // The picture and the line put the other kinds of drawing records into the files, not just
  // texts.
  Image logo{2, 2, {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255}};
  layout.page_header.Add(
      {.kind = ControlKind::kPicture, .x = 83, .y = 167, .width = 656, .height = 865, .image = logo});
  layout.page_header.Add({.kind = ControlKind::kLine, .x = 0, .y = 1600, .width = 8000});
  // The accented code takes non-ASCII text through the foreign reader too.
  auto pages = Run(std::move(layout), std::vector<Row>(7, Row{"Ñandú", 1, 10}));
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    ASSERT_EQ(StampPageFile(pages[i], 3, static_cast<long>(i + 1)), "");
    fs::path svg = folder_ / ("page" + std::to_string(i) + ".svg");
    std::string command = "wmf2svg -o '" + svg.string() + "' '" + pages[i].string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << pages[i];
    std::string out = Slurp(svg);
    EXPECT_NE(out.find("<svg"), std::string::npos);
    // The stamp must be found as one unbroken run of text in the reader's output.
    EXPECT_NE(out.find("Pagina " + std::to_string(i + 1) + " de 3"), std::string::npos);
  }
}

TEST_F(ReportEngineTest, ThePdfHasOnePagePerPageFileAndShowsTheStampedNumbers) {
  auto pages = Run(MakeLayout(kSmallBody), std::vector<Row>(7, Row{"A", 1, 10}));
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i)
    ASSERT_EQ(StampPageFile(pages[i], 3, static_cast<long>(i + 1)), "");
  fs::path pdf = folder_ / "run.pdf";
  ASSERT_EQ(RenderPdf(pages, pdf), "");
  std::string bytes = Slurp(pdf);
  ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
  // The last class keeps out "/Type /Pages", the node of the page tree, so only single pages are
  // counted. Both searches need these objects uncompressed in the file.
  std::regex page_object("/Type\\s*/Page[^s]");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page_object), std::sregex_iterator()),
      3);
  std::smatch count;
  ASSERT_TRUE(std::regex_search(bytes, count, std::regex("/Count\\s+(\\d+)")));
  EXPECT_EQ(count[1], "3");
  // Without pdftotext only this check is left out; the rest of the test still runs.
  if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
    std::string command = "pdftotext '" + pdf.string() + "' '" + (folder_ / "run.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(Slurp(folder_ / "run.txt").find("Pagina 3 de 3"), std::string::npos);
  }

  // A page that cannot be read must give an error and leave no partial PDF behind.
  EXPECT_NE(RenderPdf({folder_ / "missing.wmf"}, folder_ / "bad.pdf"), "");
  EXPECT_FALSE(fs::exists(folder_ / "bad.pdf"));
}

TEST_F(ReportEngineTest, ThePreviewImageOfAPageIsAPngOfThePaperAtTheAskedResolution) {
  auto pages = Run(MakeLayout(8292), kThreeRows);
  fs::path png = folder_ / "page.png";
  ASSERT_EQ(RenderPng(pages.at(0), png, 48), "");
  std::string bytes = Slurp(png);
  // A PNG starts with 8 signature bytes, then the length and type of its header chunk, 4 bytes
  // each. Width is therefore at offset 16 and height at 20, which takes 24 bytes.
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  auto be32 = [&](size_t at) {
    // The cast to uint8_t comes first because a char may be signed, and a byte of 0x80 or more
    // would otherwise spread its sign over the higher bits.
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint8_t(bytes[at + 3]);
  };
  // Paper sizes are in thousandths of an inch: 11000 / 1000 * 48 = 528.
  EXPECT_EQ(be32(16), 528u);  // 11 inches at 48 dpi
  EXPECT_EQ(be32(20), 528u);
  Image back = LoadPng(png);
  EXPECT_EQ(back.width, 528);
  EXPECT_NE(RenderPng(folder_ / "missing.wmf", folder_ / "x.png"), "");
}

}  // namespace
}  // namespace koru::report
