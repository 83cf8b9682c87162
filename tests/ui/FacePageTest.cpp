// The face page of the tool panel: faces found on entering, slider previews made of the same
// effects as pindle-batch's face operation, one history step when kept, nothing when cancelled.
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "faces/Detector.h"
#include "faces/FaceAdjustments.h"
#include "faces/ModelFolder.h"
#include "files/PictureFiles.h"
#include "tests/files/FileTestSupport.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle::test {
namespace {

// Fixture that loads the astronaut portrait from the test corpus, shows it, then resets the
// history and marks it saved, so each test starts with the portrait as its only step.
class FacePageTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        const auto corpus = filetest::corpusDir();
        // Skipping here stops SetUp before the read, so machines without the corpus report skipped
        // tests instead of failures.
        if (!corpus) GTEST_SKIP() << "no corpus on this machine";
        portrait = files::readPictureFile((*corpus / "faces" / "astronaut.png").string());
        work().setPicture(portrait);
        form().resetHistory();
        form().markSaved();
    }
    Picture portrait;
};

TEST_F(FacePageTest, SlidersPreviewTheFaceCaricatureAndKeepOneStep) {
    // Page 4 is the face page; entering it runs detection, so the found faces and slider state can
    // be checked at once.
    tools().TabbedNotebook1->setCurrentIndex(4);
    ASSERT_EQ(work().foundFaces().size(), 1u);
    EXPECT_TRUE(tools().FaceCountLabel->text().contains(QLatin1Char('1')));
    EXPECT_TRUE(tools().FaceSliders[0]->isEnabled());

    // A separate detector over the program's own model folder finds the same faces, so the
    // expected pictures come straight from the face library.
    faces::Detector detector(faces::modelFolderOfThisProgram());
    const std::vector<faces::Face> found = detector.detect(portrait);
    // Each expected picture starts again from the portrait with the whole slider set, so {.eyes =
    // 60, .nose = -40} checks that previews are not stacked on the previous preview.
    auto expected = [&](const faces::FaceSliders& sliders) {
        Picture p = portrait;
        faces::applyFaceAdjustments(p, found, sliders);
        return p;
    };
    tools().FaceSliders[0]->setValue(60);  // eyes
    EXPECT_TRUE(samePicture(picture(), expected({.eyes = 60}), "eyes-60"));
    tools().FaceSliders[1]->setValue(-40);  // nose
    EXPECT_TRUE(samePicture(picture(), expected({.eyes = 60, .nose = -40}), "eyes-nose"));
    EXPECT_EQ(form().history().historyindex(), 1) << "a preview is not pushed";
    EXPECT_TRUE(form().Undo1->isEnabled());

    // Leaving the page keeps the preview as one step; Undo brings the portrait back.
    const Picture kept = picture();
    // Switching to page 0 is what commits the preview, moving the history index from 1 to 2.
    tools().TabbedNotebook1->setCurrentIndex(0);
    EXPECT_EQ(form().history().historyindex(), 2);
    EXPECT_EQ(picture(), kept);
    form().Undo1->trigger();
    EXPECT_EQ(picture(), portrait);
    form().Redo1->trigger();
    EXPECT_EQ(picture(), kept);
}

TEST_F(FacePageTest, CancelTakesThePreviewBackAndApplyKeepsIt) {
    tools().TabbedNotebook1->setCurrentIndex(4);
    clickButton(tools().FacePresetButtons.back());  // the caricature mix
    EXPECT_NE(picture(), portrait);
    clickButton(tools().FaceCancelButton);
    EXPECT_EQ(picture(), portrait);
    // Cancel also returns the sliders to 0 and leaves nothing to undo.
    EXPECT_EQ(tools().FaceSliders[0]->value(), 0);
    EXPECT_FALSE(form().Undo1->isEnabled());

    tools().FaceSliders[4]->setValue(-50);  // face width
    const Picture narrowed = picture();
    EXPECT_NE(narrowed, portrait);
    // Apply pushes the step at once, so leaving the page afterwards must not push it again.
    clickButton(tools().FaceApplyButton);
    EXPECT_EQ(form().history().historyindex(), 2);
    EXPECT_EQ(picture(), narrowed);
    // Nothing more is pushed on leaving.
    tools().TabbedNotebook1->setCurrentIndex(0);
    EXPECT_EQ(form().history().historyindex(), 2);
}

TEST_F(FacePageTest, PictureWithoutAFaceDisablesTheSliders) {
    // A blank 400 x 300 picture has no face; the history is reset as in SetUp.
    work().setPicture(Picture(400, 300));
    form().resetHistory();
    form().markSaved();
    tools().TabbedNotebook1->setCurrentIndex(4);
    EXPECT_TRUE(work().foundFaces().empty());
    EXPECT_FALSE(tools().FaceSliders[0]->isEnabled());
    EXPECT_FALSE(tools().FaceApplyButton->isEnabled());
}

}  // namespace
}  // namespace pindle::test
