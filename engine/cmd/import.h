// Import requests: the "import" command builds a request record from its
// keywords, the request waits in a queue, and processing hands it to the model
// importer registered for the file's suffix. Image importers are chosen the
// same way (GV_imp_import_image). The readers register themselves here.
#pragma once
#include <cstddef>
#include <span>
#include <string>

#include "engine/render/image.h"

// Control fields of a request.
enum GV_ImpControl {
    GV_IMP_UNSPECIFIED = 0,
    GV_IMP_OFF = 1,
    GV_IMP_ON = 2,
    GV_IMP_OFF_ALWAYS = 3,
    GV_IMP_ON_ALWAYS = 4,
};

// Alpha methods of a request.
enum GV_ImpAlphaMethod {
    GV_IMP_ALPHA_UNSET = 0,
    GV_IMP_ALPHA_NONE = 1,
    GV_IMP_ALPHA_AF = 2,
    GV_IMP_ALPHA_BF = 3,
    GV_IMP_ALPHA_AF_BF = 4,
    GV_IMP_ALPHA_MSALPHA = 5,
    GV_IMP_ALPHA_AF_MSALPHA = 6,
};

// One import request as the readers receive it. Every field has its default
// applied before the request is queued (no control field is left
// unspecified). Keywords of the command and their defaults:
//
//   file=<spec>                 file: the first existing file of the
//                               specification (braces, variables, "~";
//                               "/" separators); required
//   name=<text>                 name of the top-level definition; null if none
//   position=(x, y, z)          position, default (0, 0, 0)
//   attitude=(x, y, z)          attitude in degrees, stored in radians
//                               (pitch, roll, heading), default (0, 0, 0)
//   scale=, scaling=(x, y, z)   scale, default (1, 1, 1)
//   drawing_order=, sort_class= drawing_order, integer or the name of a
//                               defined string holding one; default 100
//   geometry_name=, surface=    geometry_name: name of the terrain surface
//                               (else the request's name); null if none
//   alpha_method=               unset none af bf af_bf msalpha af_msalpha
//                               (GV_ImpAlphaMethod), default unset
//   alpha_threshold=<float>     default -1.0 (inherit from the parent, or 0)
//   structure_depth=<int>       default -1; values below 1 store 0; also sets
//                               structure off when it was unspecified
//   report_ids, report_mask     report_mask = 15 (value ignored), default 0
//
// Control keywords take off, on, off_always, on_always or unspecified
// (GV_ImpControl); alone they mean on, and those marked "no" also accept
// "no<keyword>" for off. Defaults:
//   auto_hierarchy (no) off     hlhsr (no) on          geometry (no) off
//   structure (no) off          ignore_color off       lighting (no) on
//   mtl_retain (no) off         purge on               shading (no) off
//   texture (no) on             verbose (no) off       origin_offset_state (no) off
//   retain_comments off         smooth_polygon off     smooth_line off
//   smooth_point off            (these four need a value)
//   tmesh (no): from GV_IMPORT_TMESH: unset or "0" off, empty or "1" on, a
//               control word its value, anything else off with a message
// Synonyms: surface_description = geometry, cull_by_group = structure,
// color/colour = ignore_color inverted; collidable and collision_detect are
// accepted and ignored.
struct GV_ImportRequest {
    int record_size;        // sizeof(GV_ImportRequest) when built
    char *name;             // may be null
    char *file;             // never null
    float attitude[3];      // radians: pitch, roll, heading
    float position[3];
    float scale[3];
    int drawing_order;
    char *geometry_name;    // may be null
    int alpha_method;       // GV_ImpAlphaMethod
    float alpha_threshold;
    int structure_depth;
    int report_mask;
    // GV_ImpControl values:
    int auto_hierarchy;
    int hlhsr;
    int geometry;
    int structure;
    int ignore_color;
    int lighting;
    int mtl_retain;
    int purge;
    int shading;
    int texture;
    int tmesh;
    int verbose;
    int origin_offset_state;
    int retain_comments;
    int smooth_polygon;
    int smooth_line;
    int smooth_point;
    GV_ImportRequest *next; // queue link (owned by the queue)
};

// What an importer reports back.
enum GV_ImpStatus { GV_IMP_SUCCESS = 0, GV_IMP_FAILURE = -1, GV_IMP_NO_IMPORTER = -2 };
struct GV_ImportResult {
    int record_size;  // sizeof(GV_ImportResult)
    int status;       // GV_ImpStatus
    void *handle;     // the created object definition on success
};

// A model importer: reads request->file, creates the definition named
// request->name, fills the result. Returns 0 or -1 (as status).
typedef int (*GV_ImpDbImporter)(const GV_ImportRequest *request, GV_ImportResult *result);

// Registers the importer for a file suffix (".flt"; compared without regard
// to case against the end of the file name; "" is the default for any other
// file). Registering a suffix again replaces its routine; a null routine
// removes it. Earlier registrations are tried first. Returns 0 or -1.
int GV_imp_register_db_importer(const char *suffix, GV_ImpDbImporter routine);

// An image import: the file and the number of components wanted (0 = as stored).
struct GV_ImageRequest {
    int record_size;   // sizeof(GV_ImageRequest)
    const char *file;
    int components;
};
// An image importer fills the image record (status 0 or -1) and returns 0 or -1.
typedef int (*GV_ImpImageImporter)(const GV_ImageRequest *request, GV_Image *image);

// Registers the image importer for a suffix, with the rules above ("" is the
// default, which the SGI reader takes).
int GV_imp_register_image_importer(const char *suffix, GV_ImpImageImporter routine);

// Reads an image through the importer of its suffix. Returns 0 or -1; the
// image's status says the same.
int GV_imp_import_image(const GV_ImageRequest *request, GV_Image *image);

// --- Used by the command language and the engine. ---

// The "import" command with its keyword tokens; the statement is quoted in
// messages. Queues one request, or returns -1 after a message.
int GVI_imp_command_import(std::span<const std::string> tokens, const std::string &statement);
// "show import [name=n] [file=f]" and "unimport [name=n[*]] [file=f[*]]".
int GVI_imp_command_show(std::span<const std::string> tokens);
int GVI_imp_command_unimport(std::span<const std::string> tokens);

// Processes every queued request in order, removing each. Returns 0, or -1
// when any failed; *last_handle (optional) gets the handle of the last
// successful import.
int GVI_imp_process_queue(void **last_handle);
// Hands one request to the importer of its suffix.
int GVI_imp_process_request(const GV_ImportRequest *request, GV_ImportResult *result);

// The queue, oldest first.
const GV_ImportRequest *GVI_imp_queue_head();
int GVI_imp_queue_length();
void GVI_imp_clear_queue();

// Names of control values ("off", "on", "off_always", "on_always",
// "unspecified", else "unknown") and of alpha methods.
const char *GVI_imp_control_name(int value);
const char *GVI_imp_alpha_method_name(int value);
