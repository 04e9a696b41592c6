/*
 * Traces a share first, then forwards it to the wrapped target.
 */
#include "platform/backend/Backend.h"

namespace tamago {

void TracedShareTarget::share(Engine& engine, const ShareItem& item) {
    TraceShareTarget().share(engine, item);
    // Needs a non-null inner_.
    inner_->share(engine, item);
}

}  // namespace tamago
