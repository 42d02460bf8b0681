#pragma once

#include <gst/gst.h>

#include <string>

#include "base/Result.h"

namespace showexport {

// Starts `description` (a launch line with a "filesrc name=src" and an "appsink name=sink")
// on `file`. On success the pipeline plays and `*sink` holds a reference to the sink; on
// failure the error says why (`undecodable` when the pipeline does not start) and whatever
// was made is left in `*pipeline` / `*sink` for the caller's destructor.
base::Status StartFileDecoding(const std::string& description, const std::string& file,
                               GstElement** pipeline, GstElement** sink, const char* undecodable);

// The error the pipeline has posted, if any: its text, or `fallback`. Ok when none.
base::Status TakePipelineError(GstElement* pipeline, const char* fallback);

}  // namespace showexport
