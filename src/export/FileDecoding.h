#pragma once

#include <gst/gst.h>

#include <string>

namespace showexport {

// Starts `description` (a launch line with a "filesrc name=src" and an "appsink name=sink")
// on `file`. On success the pipeline plays and `*sink` holds a reference to the sink; on
// failure `*error` says why (`undecodable` when the pipeline does not start) and whatever
// was made is left in `*pipeline` / `*sink` for the caller's destructor.
bool StartFileDecoding(const std::string& description, const std::string& file,
                       GstElement** pipeline, GstElement** sink, const char* undecodable,
                       std::string* error);

// True when the pipeline has posted an error; `*error` then holds its text, or `fallback`.
bool TakePipelineError(GstElement* pipeline, const char* fallback, std::string* error);

}  // namespace showexport
