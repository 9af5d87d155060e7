#include "workbook/TranslationCheck.h"

#include "excel/Workbook.h"
#include "platform/ProgramText.h"
#include "workbook/SheetLayout.h"

CWorksheet* FindCheckedColumns(const CTranslationCheckRequest& request, CLanguageColumn& language,
                               CWorkbookOutcome& outcome) {
    CWorksheet* pSheet = request.pBook->GetWorksheet(request.iSheetIndex);
    const char* szWhyNot = nullptr;
    if (!pSheet) {
        szWhyNot = "EXCEL文件中没有设置的默认工作表";
    } else if (request.iEnglishColumn < 1 || request.iEnglishColumn > kMaxSheetColumns) {
        szWhyNot = "EXCEL设置中的英文列号无效";
    } else {
        const std::vector<CLanguageColumn> lstLanguages = LanguageColumnsOf(*pSheet);
        if (request.iLanguage >= 0 && request.iLanguage < static_cast<int>(lstLanguages.size()))
            language = lstLanguages[request.iLanguage];
        else
            szWhyNot = "未选择语言!";
    }
    if (!szWhyNot) return pSheet;
    outcome.status = EWorkbookStatus::Stopped;
    outcome.szMessage = GbkText(szWhyNot);
    return nullptr;
}
