#pragma once
// Attributes the model carries for the writer as text, the way the readers store them:
// ` name="value"` pairs, values escaped as in XML. Walking them needs no XML scanner.

#include <initializer_list>
#include <string>
#include <string_view>

// Takes the next pair off the front of rest; false when none is left.
bool NextCarriedAttribute(std::string_view& rest, std::string_view& name, std::string_view& value);
// The value (still escaped) of the attribute szName; "" when there is none.
std::string_view FindCarriedAttribute(std::string_view szAttributes, std::string_view szName);
// The value of szName read as a number: "true" 1, "false" 0, else its leading digits; iDefault
// when there is no such attribute or its value has no digits.
int CarriedAttributeInt(std::string_view szAttributes, std::string_view szName, int iDefault);
// The attributes without those named in lstSkip.
std::string CarriedAttributesExcept(std::string_view szAttributes,
                                    std::initializer_list<std::string_view> lstSkip);
