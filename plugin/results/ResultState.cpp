#include "results/ResultState.h"

namespace {

// A static of the module: made when the module is attached, before any message reaches it, and
// dropped when it is detached.
ResultState g_state;

}  // namespace

ResultState& TheResultState()
{
    return g_state;
}

ResultPair& CurrentResultPair()
{
    return g_state.pair;
}

const std::vector<ResultRow>& CurrentResultRows()
{
    return g_state.rows;
}

const std::vector<ResultLoss>& CurrentResultLosses()
{
    return g_state.losses;
}

std::vector<TString>& PendingDeleteQueue()
{
    return g_state.pendingDeleteQueue;
}

ViewRecord& LastCopiedView()
{
    return g_state.lastCopiedView;
}
