// What the ROM reader and the renderers may use: the model, the file
// interface and their own headers. This must compile, or the probes beside
// it would fail for another reason than the one they test.
#include "io/file.h"
#include "model/records.h"
#include "report/text_report.h"
#include "rom/decode.h"
#include "rom/rom_image.h"
