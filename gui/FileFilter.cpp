/*
 * Splits the command's filter at each bar and joins the pieces in pairs into entries for the Qt
 * file dialog.
 */
#include "gui/FileFilter.h"

#include "gui/GuiText.h"

QStringList FileDialogFilters(std::string_view szFilter) {
    const QStringList pieces = FromGbk(szFilter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        const QString& description = pieces[i];
        QString patterns = pieces[i + 1];
        // "CFG|*.cfg;*.txt||" splits into four pieces: the first pair gives "CFG (*.cfg *.txt)",
        // the second is empty and ends the loop.
        if (description.isEmpty() && patterns.isEmpty()) break;  // the closing "||"
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The dialog takes the patterns from the last parentheses of the entry.
        const bool bNamesPatterns =
            description.endsWith(QLatin1Char(')')) &&
            description.mid(description.lastIndexOf(QLatin1Char('(')) + 1).chopped(1) == patterns;
        filters << (bNamesPatterns ? description
                                   : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    if (filters.isEmpty()) filters << QStringLiteral("* (*)");
    return filters;
}
