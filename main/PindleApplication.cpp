#include "main/PindleApplication.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include "main/PindleMain.h"
#include "platform/DesktopWindows.h"
#include "tools/Tools_s.h"
#include "workarea/Work_area_s.h"

// Resources of a static library are registered by hand.
static void registerResources() {
    Q_INIT_RESOURCE(pindle);
}

namespace pindle {

void useProgramFont() {
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

namespace {

Language current = Language::Chinese;

}  // namespace

Language languageFor(const QString& flag, const QString& languageVariable,
                     const QString& localeName) {
    QString name = flag;
    if (name.isEmpty()) name = languageVariable.section(QLatin1Char(':'), 0, 0).trimmed();
    if (name.isEmpty()) name = localeName;
    return name.startsWith(QStringLiteral("zh")) ? Language::Chinese : Language::English;
}

Language chooseLanguage(const QString& flag) {
    return languageFor(flag, qEnvironmentVariable("LANGUAGE"), QLocale::system().name());
}

Language programLanguage() {
    return current;
}

bool useProgramLanguage(Language language) {
    if (!qApp) return false;
    registerResources();
    // The translators in place, made once and swapped when the language changes.
    static QTranslator* qtChinese = nullptr;
    static QTranslator* programEnglish = nullptr;
    if (!qtChinese) {
        qtChinese = new QTranslator(qApp);
        if (!qtChinese->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                             QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete qtChinese;
            qtChinese = nullptr;
        }
    }
    if (!programEnglish) {
        programEnglish = new QTranslator(qApp);
        if (!programEnglish->load(QStringLiteral(":/pindle/i18n/pindle_en.qm"))) {
            delete programEnglish;
            programEnglish = nullptr;
        }
    }
    current = language;
    if (language == Language::Chinese) {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        if (programEnglish) QCoreApplication::removeTranslator(programEnglish);
        if (qtChinese) QCoreApplication::installTranslator(qtChinese);
        return qtChinese != nullptr;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (qtChinese) QCoreApplication::removeTranslator(qtChinese);
    if (programEnglish) QCoreApplication::installTranslator(programEnglish);
    return programEnglish != nullptr;
}

PindleApplication::PindleApplication(Platform& platform) {
    registerResources();
    form1 = std::make_unique<TForm1>(platform, session);
    workArea = new TWork_area(platform, session);
    form1->attachWorkArea(*workArea);
    tools = new TTools(platform, session, form1.get());
    form1->attachTools(*tools);
}

PindleApplication::~PindleApplication() = default;

// The tool panel is shown first, as it is made; the main window is shown last, so that it
// finds the other windows in place when its show handler runs and is the active window
// when the user starts.
void PindleApplication::start() {
    const QRect main(5, 10, 885, 611);
    tools->show();
    placeWindow(tools, placePanel({629, 90, 241, 506}, main, availableAreaOf(tools)));
    form1->show();
    placeWindow(form1.get(), main);
}

}  // namespace pindle
