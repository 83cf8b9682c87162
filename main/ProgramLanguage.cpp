/*
 * These functions set up resources, the font and the language of the program's texts. languageFor
 * picks a language from the flag, the LANGUAGE variable and the locale. useProgramLanguage loads
 * two translators once, then installs one and removes the other. The choice is kept in current,
 * which programLanguage reports. Chinese installs Qt's own Chinese translation and no program
 * translator; English installs the program's English translation.
 */
#include "main/ProgramLanguage.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Resources of a static library are registered by hand, outside any namespace.
static void registerResources() {
    // Q_INIT_RESOURCE must be called outside any namespace, which is why this wrapper exists.
    Q_INIT_RESOURCE(pindle);
    Q_INIT_RESOURCE(buttons);
}

namespace pindle {

void registerProgramResources() {
    registerResources();
}

void useProgramFont() {
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

namespace {

// Until useProgramLanguage succeeds in reaching its assignment, Chinese is reported.
Language current = Language::Chinese;

}  // namespace

Language languageFor(const QString& flag, const QString& languageVariable,
                     const QString& localeName) {
    QString name = flag;
    // Only the first colon-separated entry counts. For "en_US:zh_CN", the name is "en_US", which
    // gives English.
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
    // Without an application object, nothing changes, current included.
    if (!qApp) return false;
    // Registering here makes the English .qm resource loadable even before
    // registerProgramResources.
    registerResources();
    // The translators in place, made once and swapped when the language changes.
    static QTranslator* qtChinese = nullptr;
    static QTranslator* programEnglish = nullptr;
    // A failed load leaves the pointer null, so the next call tries to load again.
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
    // The result tells whether that language's translator exists; the other translator is removed
    // either way.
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

}  // namespace pindle
