// A tree for the layer check's test: an os/ source that includes a header of
// the screen above it, and one of util/ below it, which is allowed.
#include "platform/screen/presenter.h"
#include "util/named_rows.h"
