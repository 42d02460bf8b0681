// Gives the build a source beside the header, where its meta-object code is made.
#include "idle/SaverRunner.h"
