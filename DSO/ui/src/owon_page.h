// The Owon stack-parameter page: the connected model, the stacking delay the
// host reads and the trigger position (ns before the middle of the record) the
// driver subtracts; both always apply and nothing is sent to the scope, which
// the driver never sets. A note reminds that the scope must hold a waveform.
#pragma once
#include "dso_page.h"

class QLineEdit;
class CNumEdit;

namespace dso {

class COwonPage : public CDsoPage {
public:
    enum Id {
        kGroup = 27002, kModelLabel = 27003, kModel = 27100,
        kDelayLabel = 27004, kDelay = 27102, kPs = 27005,
        kPositionLabel = 27006, kPosition = 27101, kNs = 27007,
        kNote = 27011,
    };

    COwonPage(QWidget* dialog, int language);

    void SetConnected(bool connected) override;
    bool Apply() override;

    void EnableControls(bool enable);
    void LoadFromSettings();

private:
    void ShowValues();

    QLineEdit* m_model;
    CNumEdit* m_delay;
    CNumEdit* m_position;
};

} // namespace dso
