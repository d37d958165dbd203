/*
 * Replays the manager's current parameters through parameterChanged, so a core takes them up by
 * the same path as later changes.
 */
#include "dsp/BasePluginCore.h"

#include "parameters/ParameterManager.h"

void BasePluginCore::syncAllParameters()
{
    parameterSyncStarting();
    if (parameterManager != nullptr)
    {
        const auto ranges = getParameterIdRanges();
        if (!ranges.isEmpty())
        {
            // Range ends are exclusive: 10 to 13 asks for 10, 11 and 12. Ids without a parameter
            // are skipped.
            for (const auto& range : ranges)
                for (int id = range.getStart(); id < range.getEnd(); ++id)
                    if (auto* p = parameterManager->getParameterById (id))
                        parameterChanged (p);
        }
        else
        {
            // The count is re-read each step.
            for (int i = 0; i < parameterManager->getNumParameters(); ++i)
                parameterChanged (parameterManager->getParameterAt (i));
        }
    }
    parameterSyncFinished();
}
