#include "gui/Skin.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>

#include "gui/GuiText.h"

namespace {
// A style sheet is a small text; a skin kit's own files are binary and larger.
constexpr qint64 kMaxStyleSheetSize = 1 << 20;
}  // namespace

QString ReadSkinStyleSheet(const std::string& szPath) {
    if (szPath.empty()) return {};
    QFile file(FromPath(szPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxStyleSheetSize) return {};
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0')) return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return {};
    // Rules are "selector { property: value; }"; a text without a block is no style sheet.
    const qsizetype iOpen = text.indexOf(QLatin1Char('{'));
    if (iOpen <= 0 || text.indexOf(QLatin1Char('}'), iOpen) < 0) return {};
    return text;
}

bool ApplySkin(QApplication& app, const std::string& szPath) {
    const QString styleSheet = ReadSkinStyleSheet(szPath);
    if (styleSheet.isEmpty()) return false;
    app.setStyleSheet(styleSheet);
    return true;
}
