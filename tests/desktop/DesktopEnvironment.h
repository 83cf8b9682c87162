#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

#include "app/PindleApplication.h"
#include "tests/desktop/XDesktop.h"

namespace pindle::test {

// The X server and window manager of the test process, started before the first test (not
// when the tests are only listed) and ended after the last, with the application between.
class DesktopEnvironment : public ::testing::Environment {
  public:
    // `scaleFactor` is Qt's scale factor for the whole run ("1", "2").
    explicit DesktopEnvironment(QByteArray scaleFactor) : scaleFactor_(std::move(scaleFactor)) {}

    static XDesktop& desktop() {
        static XDesktop instance;
        return instance;
    }

    void SetUp() override {
        ASSERT_TRUE(desktop().start(1600, 1000)) << desktop().error().toStdString();
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_SCALE_FACTOR", scaleFactor_);
        static int argc = 1;
        static char name[] = "pindle";
        static char* argv[] = {name, nullptr};
        application_ = new QApplication(argc, argv);
        useProgramFont();
        useProgramLanguage();
    }

    void TearDown() override {
        // The application goes before its X server: Qt ends the process when the server dies.
        delete application_;
        application_ = nullptr;
        desktop().stop();
    }

  private:
    QByteArray scaleFactor_;
    QApplication* application_ = nullptr;
};

}  // namespace pindle::test
