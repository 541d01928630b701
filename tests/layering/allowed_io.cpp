// io's headers compile with nothing but themselves and the standard
// library. This must compile, or the io probes beside it would fail for
// another reason than the one they test.
#include "io/file.h"
#include "io/file_system.h"
#include "io/message.h"
#include "io/user_interface.h"
