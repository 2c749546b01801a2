// The plug-in's view of what a DWG conversion lost: the host's own record, in the API's texts.
#include "aced.h"
#include "hostapp.h"

#include "DatabaseImpl.h"

std::vector<arx::ConversionLoss> arx::ConversionLossesOf(const AcDbDatabase* database)
{
    std::vector<ConversionLoss> losses;
    for (const DwgEntityLoss& loss : DwgLossesOf(database)) {
        losses.push_back({ToAchar(loss.type), loss.read, loss.carried});
    }
    return losses;
}
