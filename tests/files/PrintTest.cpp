// Print placement, and one page printed through Qt's PDF printer.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cstring>
#include <regex>
#include <string>

#include "FileTestSupport.h"
#include "files/FileErrors.h"
#include "files/PicturePrint.h"
#include "files/PrintLayout.h"

namespace pindle {
namespace {

using namespace filetest;

TEST(PrintPlacement, DoublesUntilHalfThePageThenCentres) {
    struct Case {
        std::int64_t pageW, pageH, w, h;
        PrintRect expected;
    };
    const Case cases[] = {
        // Doubled twice: the width 2420 then reaches half the page width, 2400.
        {4800, 6600, 605, 469, {1190, 2362, 2420, 1876}},
        // Already half the page wide: printed at its own size, centred.
        {4800, 6600, 2400, 10, {1200, 3295, 2400, 10}},
        // Half the height reached first.
        {4800, 6600, 100, 900, {2200, 1500, 400, 3600}},
        // Larger than the page: never reduced, the overhang cut off (negative left).
        {4800, 6600, 5001, 7000, {-100, -200, 5001, 7000}},
        // Odd sizes: integer halves, truncated toward zero.
        {4801, 6601, 1, 1, {352, 1252, 4096, 4096}},
        {101, 101, 103, 1, {-1, 50, 103, 1}},
        // Nothing to print.
        {4800, 6600, 0, 0, {0, 0, 0, 0}},
        {4800, 6600, 10, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printPlacement(c.pageW, c.pageH, c.w, c.h), c.expected)
            << c.w << " x " << c.h << " on " << c.pageW << " x " << c.pageH;
}

class PdfPrinter : public ::testing::Test {
  protected:
    void SetUp() override {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(QString::fromStdString(dir_ / "page.pdf"));
        printer_.setResolution(600);
        printer_.setPageSize(QPageSize(QSizeF(8, 11), QPageSize::Inch));
        printer_.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer_.setFullPage(false);
    }
    TempDir dir_;
    QPrinter printer_{QPrinter::HighResolution};
};

TEST_F(PdfPrinter, PrintsOnePageWithThePlacedPicture) {
    ASSERT_EQ(printer_.width(), 4800);
    ASSERT_EQ(printer_.height(), 6600);
    const Picture source = patternPicture(605, 469);
    const PrintRect rect = files::printPicture(source, printer_);
    EXPECT_EQ(rect, (PrintRect{1190, 2362, 2420, 1876}));
    const Bytes pdf = readBytes(dir_ / "page.pdf");
    const std::string text(pdf.begin(), pdf.end());
    ASSERT_EQ(text.rfind("%PDF", 0), 0u);
    EXPECT_NE(text.find("/Count 1"), std::string::npos);  // one page
    // The picture goes in at its own pixels, stretched by the page's drawing.
    EXPECT_NE(text.find("/Width 605"), std::string::npos);
    EXPECT_NE(text.find("/Height 469"), std::string::npos);

    // And the page draws it at the placed rectangle: the page's content maps printer pixels
    // to points (72 / 600 = 0.12, y upward from the bottom), then the picture's 605 x 469
    // pixels to 2420 x 1876 printer pixels at (1190, 2362).
    std::string content;
    QByteArray pixels;
    for (std::size_t at = text.find("stream"); at != std::string::npos;
         at = text.find("stream", at + 1)) {
        if (text.compare(at - 3, 3, "end") == 0) continue;
        std::size_t begin = at + 6;
        if (text[begin] == '\r') ++begin;
        if (text[begin] == '\n') ++begin;
        const std::size_t end = text.find("endstream", begin);
        if (end == std::string::npos) break;
        // qUncompress takes zlib data behind a 4-byte big-endian length.
        QByteArray packed("\x00\x10\x00\x00", 4);
        packed.append(text.data() + begin, static_cast<qsizetype>(end - begin));
        const QByteArray plain = qUncompress(packed);
        if (plain.contains(" Do")) content = plain.toStdString();
        if (plain.size() == 605 * 469 * 3) pixels = plain;
    }
    const std::regex page(R"(0\.12\d* 0 0 -0\.12\d* 0 792(\.0+)? cm)");
    const std::regex picture(R"(4 0 0 4 1190 2362 cm\s+605 0 0 -469 0 469 cm\s*/Im\d+\s+Do)");
    EXPECT_TRUE(std::regex_search(content, page)) << content;
    EXPECT_TRUE(std::regex_search(content, picture)) << content;

    // The picture's own pixels, losslessly: no JPEG of them in the file.
    EXPECT_EQ(text.find("/DCTDecode"), std::string::npos);
    std::vector<std::uint8_t> row(605 * 3);
    for (int y = 0; y < 469 && !pixels.isEmpty(); ++y) {
        source.readRow(y, 0, 605, row.data());
        ASSERT_EQ(0, std::memcmp(row.data(), pixels.constData() + y * 605 * 3, row.size())) << y;
    }
    EXPECT_FALSE(pixels.isEmpty());
}

TEST_F(PdfPrinter, EmptyPicturePrintsNothing) {
    try {
        files::printPicture(Picture(), printer_);
        ADD_FAILURE() << "an empty picture was printed";
    } catch (const files::EmptyPictureError& e) {
        EXPECT_STREQ(e.what(), "Please input a picture");
    }
    EXPECT_FALSE(fs::exists(dir_ / "page.pdf"));
}

}  // namespace
}  // namespace pindle
