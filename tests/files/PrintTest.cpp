// Print placement, and one page printed through Qt's PDF printer.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <string>

#include "FileTestSupport.h"
#include "main/files/FileErrors.h"
#include "main/files/PicturePrint.h"
#include "main/files/PrintLayout.h"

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
    const PrintRect rect = files::printPicture(patternPicture(605, 469), printer_);
    EXPECT_EQ(rect, (PrintRect{1190, 2362, 2420, 1876}));
    const Bytes pdf = readBytes(dir_ / "page.pdf");
    const std::string text(pdf.begin(), pdf.end());
    ASSERT_EQ(text.rfind("%PDF", 0), 0u);
    EXPECT_NE(text.find("/Count 1"), std::string::npos);  // one page
    // The picture goes in at its own pixels, stretched by the page's drawing.
    EXPECT_NE(text.find("/Width 605"), std::string::npos);
    EXPECT_NE(text.find("/Height 469"), std::string::npos);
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
