#pragma once

#include <QColor>
#include <QFrame>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "faces/FaceAdjustments.h"
#include "picture/Colour.h"
#include "tools/ProgressBar.h"

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace pindle {

class Platform;
class Session;
class SpeedButton;
struct PointerEffect;
struct ToolSettings;

// A plain panel that runs a handler when it is clicked (pressed and released on it).
class ClickPanel : public QFrame {
  public:
    using QFrame::QFrame;
    std::function<void()> onClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The tool panel: a tool window of the main window, kept above it, with the pages in which the user
// picks the effect and its parameters, and the progress bar the effects step. It writes the tool
// settings; everything else it decides lives in its controls.
class TTools : public QWidget {
    Q_OBJECT
  public:
    TTools(Platform& platform, Session& session, QWidget* owner);

    // The page shown: 0 deform, 1 twist, 2 sketch, 3 marking.
    int page() const;
    // Switches to a page; when it is not the page shown, the page-change handler runs
    // (inside the caller, so an error in it goes to the caller's guard).
    void setPage(int newPage);
    // The marking colour, the colour of Panel2.
    QColor markingColour() const;

    QTabWidget* TabbedNotebook1;
    QProgressBar* ProgressBar1Widget;
    ProgressBar ProgressBar1;

    // Page 0, deform.
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QFrame* Panel1;
    SpeedButton* SpeedButton1;
    SpeedButton* SpeedButton2;
    QLabel* Label3;
    QSlider* TrackBar1;
    QLabel* Label2;
    QLabel* Label4;
    QSlider* TrackBar2;
    QLabel* Label5;
    // Page 1, twist.
    SpeedButton* SpeedButton11;
    SpeedButton* SpeedButton12;
    SpeedButton* SpeedButton3;
    QLabel* Label13;
    QSlider* TrackBar3;
    QLabel* Label6;
    QLabel* Label14;
    QSlider* TrackBar4;
    QLabel* Label7;
    QPushButton* Button1;
    // Page 2, sketch.
    QLabel* Label8;
    QSlider* TrackBar5;
    QLabel* Label9;
    // Page 3, marking.
    SpeedButton* SpeedButton14;
    SpeedButton* SpeedButton15;
    SpeedButton* SpeedButton13;
    ClickPanel* Panel2;
    QSlider* TrackBar6;
    QLabel* Label10;

    // The handlers. They throw on failure; the guard is where the signals come in.
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpeedButton3Click();
    void SpeedButton14Click();
    void SpeedButton15Click();
    void SpeedButton13Click();
    void TrackBar1Change();
    void TrackBar2Change();
    void TrackBar3Change();
    void TrackBar4Change();
    void TrackBar5Change();
    void TrackBar6Change();
    void Panel2Click();
    void Button1Click();
    void TabbedNotebook1Change(int NewTab);

    // Page 4, faces (Tools_s_faces.cpp): how many faces were found, a slider for each part of
    // the face (-100 .. 100, 0 unchanged) with its value, the presets, Apply and Cancel.
    QLabel* FaceCountLabel = nullptr;
    std::array<QSlider*, 6> FaceSliders{};
    std::array<QLabel*, 6> FaceValueLabels{};
    std::vector<QPushButton*> FacePresetButtons;
    QPushButton* FaceApplyButton = nullptr;
    QPushButton* FaceCancelButton = nullptr;
    void FaceSliderChange();
    void FacePresetClick(std::size_t preset);
    void FaceApplyClick();
    void FaceCancelClick();

  protected:
    // The panel stays from start to end: close requests are ignored.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildDeformPage(QWidget* page);
    void buildTwistPage(QWidget* page);
    void buildSketchPage(QWidget* page);
    void buildMarkingPage(QWidget* page);
    void buildFacePage(QWidget* page);
    void connectFaceHandlers();
    void enterFacePage();
    void previewFaces(const faces::FaceSliders& sliders);
    void setFaceSliders(const faces::FaceSliders& sliders);
    void connectHandlers();
    void shareWithSession();
    // The marking colour as the picture's colour.
    Colour swatchColour() const;
    // Connects a signal to a handler run under the error guard.
    template <typename Signal, typename Sender>
    void handle(Sender* sender, Signal signal, void (TTools::*handler)());
    void run(const std::function<void()>& handler);
    void showTwirlDepth(bool visible);
    void ownEffectChosen(const PointerEffect& pointer);

    Platform& platform_;
    Session& session_;
    const ToolSettings& settings_;
    QButtonGroup* deformGroup_;
    QButtonGroup* twistGroup_;
    QButtonGroup* markingGroup_;
};

}  // namespace pindle
