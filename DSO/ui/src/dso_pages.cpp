// Which maker has which stack-parameter page: one line per maker. Each entry
// stands on its own line between unchanged ones, so makers' pages plug in
// without touching each other's lines.
#include "dso_page.h"

#include "dso_driver.h"

// The pages' headers, each on the line under its maker's name.
// Tektronix
#include "tektronix_page.h"

// Tessaro
#include "tessaro_page.h"

// PicoScope
#include "picoscope_page.h"

// Agilent
#include "agilent_page.h"

// Owon
#include "owon_page.h"

// LeCroy
#include "lecroy_page.h"

// Rigol
#include "rigol_page.h"

// BK Precision
#include "bkprecision_page.h"

namespace dso {

namespace {

struct BrandPage {
    int brand;
    PageFactory make;
};

const BrandPage kBrandPages[] = {
    {kTektronix, &MakePage<CTektronixPage>},

    {kTessaro, &MakePage<CTessaroPage>},

    {kPicoScope, &MakePage<CPicoScopePage>},

    {kAgilent, &MakePage<CAgilentPage>},

    {kOwon, &MakePage<COwonPage>},

    {kLeCroy, &MakePage<CLeCroyPage>},

    {kRigol, &MakePage<CRigolPage>},

    {kBKPrecision, &MakePage<CBKPrecisionPage>},
};

} // namespace

PageFactory PageFactoryOf(int brand)
{
    for (const BrandPage& p : kBrandPages)
        if (p.brand == brand)
            return p.make;
    return nullptr;
}

} // namespace dso
