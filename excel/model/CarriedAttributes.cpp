#include "excel/model/CarriedAttributes.h"

#include <algorithm>

bool NextCarriedAttribute(std::string_view& rest, std::string_view& name, std::string_view& value) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const std::size_t iEquals = rest.find("=\"");
    if (iEquals == std::string_view::npos) return false;
    const std::size_t iEnd = rest.find('"', iEquals + 2);
    if (iEnd == std::string_view::npos) return false;
    name = rest.substr(0, iEquals);
    value = rest.substr(iEquals + 2, iEnd - iEquals - 2);
    rest.remove_prefix(iEnd + 1);
    return true;
}

std::string_view FindCarriedAttribute(std::string_view szAttributes, std::string_view szName) {
    std::string_view name, value;
    while (NextCarriedAttribute(szAttributes, name, value))
        if (name == szName) return value;
    return {};
}

int CarriedAttributeInt(std::string_view szAttributes, std::string_view szName, int iDefault) {
    std::string_view name, value;
    while (NextCarriedAttribute(szAttributes, name, value)) {
        if (name != szName) continue;
        if (value.starts_with("true")) return 1;
        if (value.starts_with("false")) return 0;
        int i = 0;
        bool bDigits = false;
        for (const char c : value) {
            if (c < '0' || c > '9') break;
            i = i * 10 + (c - '0');
            bDigits = true;
        }
        return bDigits ? i : iDefault;
    }
    return iDefault;
}

std::string CarriedAttributesExcept(std::string_view szAttributes,
                                    std::initializer_list<std::string_view> lstSkip) {
    std::string sz;
    std::string_view name, value;
    while (NextCarriedAttribute(szAttributes, name, value)) {
        if (std::find(lstSkip.begin(), lstSkip.end(), name) != lstSkip.end()) continue;
        sz += ' ';
        sz += name;
        sz += "=\"";
        sz += value;
        sz += '"';
    }
    return sz;
}
