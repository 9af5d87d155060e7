#pragma once
// What the add- and delete-control dialogs build alike: the control list of a chosen window,
// and the "确定"/"取消" row.

#include <vector>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
struct CWindowChoice;

// Refills pList with the controls of window iWindow and selects iSelected (none when out of range).
void FillWindowControls(QComboBox* pList, const std::vector<CWindowChoice>& lstWindows, int iWindow,
                        int iSelected);

// Makes the OK (default) and Cancel buttons wired to accept and reject, right-aligned in a row.
QHBoxLayout* MakeOkCancelRow(QDialog* pDialog, QPushButton*& pOk, QPushButton*& pCancel);
