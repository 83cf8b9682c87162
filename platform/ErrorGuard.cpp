/*
 * Supplies the program's title and error texts, and runs handlers so that an escaping exception
 * ends in a message box: runGuarded keeps the exception's text, runs the clean-up, then has the
 * platform show that text with a full stop from withFullStop.
 */
#include "platform/ErrorGuard.h"

#include <exception>
#include <new>

namespace pindle {

QString programTitle() {
    return QStringLiteral("Pindle V3.15");
}

QString withFullStop(const QString& text) {
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) return text + QLatin1Char('.');
    return text;
}

bool runGuarded(Platform& platform, QWidget* owner, const std::function<void()>& handler,
                const std::function<void()>& onFailure) {
    QString text;
    try {
        handler();
        return true;
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    // Neither the clean-up nor the message may let anything reach the event loop.
    try {
        if (onFailure) onFailure();
    } catch (...) {
    }
    try {
        platform.showMessage(owner, programTitle(), withFullStop(text), MessageIcon::Stop);
    } catch (...) {
    }
    return false;
}

}  // namespace pindle
