/*
 * Two helpers shared by the decoders. StartFileDecoding parses a launch line, points its filesrc
 * at the file, keeps a reference to its appsink and sets it playing. TakePipelineError takes a
 * posted error off a pipeline's bus without waiting.
 */
#include "export/FileDecoding.h"

namespace showexport {

base::Status StartFileDecoding(const std::string& description, const std::string& file,
                               GstElement** pipeline, GstElement** sink, const char* undecodable) {
  GError* parse_error = nullptr;
  *pipeline = gst_parse_launch(description.c_str(), &parse_error);
  if (parse_error) {
    const std::string message = std::string("no decoder: ") + parse_error->message;
    g_error_free(parse_error);
    // A pipeline returned along with a parse error is dropped too.
    if (*pipeline) gst_object_unref(*pipeline);
    *pipeline = nullptr;
    return base::Status::Error(message);
  }
  GstElement* src = gst_bin_get_by_name(GST_BIN(*pipeline), "src");
  g_object_set(src, "location", file.c_str(), nullptr);
  gst_object_unref(src);
  *sink = gst_bin_get_by_name(GST_BIN(*pipeline), "sink");
  // Only a start that fails outright is caught here; a file that fails later posts its error on
  // the bus for TakePipelineError.
  if (gst_element_set_state(*pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    return base::Status::Error(undecodable);
  return base::Status::Ok();
}

base::Status TakePipelineError(GstElement* pipeline, const char* fallback) {
  GstBus* bus = gst_element_get_bus(pipeline);
  // The pop does not wait and removes the message, so each error is reported once.
  GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  gst_object_unref(bus);
  if (!message) return base::Status::Ok();
  GError* err = nullptr;
  gst_message_parse_error(message, &err, nullptr);
  const std::string text = err ? err->message : fallback;
  if (err) g_error_free(err);
  gst_message_unref(message);
  return base::Status::Error(text);
}

}  // namespace showexport
