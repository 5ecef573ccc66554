// An edit that takes at most two hexadecimal digits.
#pragma once
#include <QLineEdit>

namespace velmora {

class CHexByteEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CHexByteEdit(QWidget* parent = nullptr);
};

}  // namespace velmora
