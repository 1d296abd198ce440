/* Resource identifiers shared by kindling.rc and the C++ sources.
   Plain #defines only: windres runs this through the C preprocessor. */
#ifndef KINDLING_RESOURCE_H
#define KINDLING_RESOURCE_H

/* Application icon; lowest icon group id, so Explorer shows it. */
#define IDI_APP                         100

/* Dialogs */
#define IDD_MISSING_JRE                 201
#define IDD_JAVA_EXCEPTION              231

/* Controls of IDD_MISSING_JRE (besides IDOK / IDCANCEL) */
#define IDC_JRE_PATH                    201
#define IDC_BROWSE                      202
#define IDC_MESSAGE                     203
/* Not IDC_ICON: winuser.h already uses that name for a cursor. */
#define IDC_DIALOG_ICON                 204 /* in both dialogs */
#define IDC_DOWNLOAD_URL                205
#define IDC_BROWSE_HINT                 206

/* Controls of IDD_JAVA_EXCEPTION (besides IDOK = Ignore / IDCANCEL = Stop) */
#define IDC_EXCEPTION_TEXT              208
#define IDC_EXCEPTION_GROUP             209
#define IDC_EXCEPTION_INTRO             210
#define IDC_EXCEPTION_HELP              211
#define IDC_EXCEPTION_WARNING           212
#define IDC_PASSED_OVER                 213 /* shown only when runtimes were passed over */

#ifndef IDC_STATIC
#define IDC_STATIC                      (-1)
#endif

/* String table (language 1033) */
#define IDS_WINDOWS_EXCEPTION           202 /* %s, %d */
#define IDS_JNI_EXCEPTION_REASON        203 /* %s, %s */
#define IDS_COM_ERROR                   204 /* %s, %d */
#define IDS_JNI_EXCEPTION               205 /* %s */
#define IDS_JRE_NOT_FOUND_SERVER        206 /* %s = version text */
#define IDS_JRE_NOT_FOUND               207 /* %s = version text */
#define IDS_MODULE_PATH_FAILED          208
#define IDS_NO_CLASS_PATH               209
#define IDS_NO_MAIN_CLASS               210
#define IDS_MAIN_CLASS_LOAD_FAILED      211 /* %s */
#define IDS_NO_CREATE_JAVA_VM           212
#define IDS_CREATE_VM_FAILED            213
#define IDS_BROWSE_JRE_TITLE            214
#define IDS_MAIN_CLASS_NOT_FOUND        215 /* %s */
#define IDS_NO_MAIN_METHOD              216
#define IDS_VERSION_LATEST              217
#define IDS_VERSION_MAX                 218 /* %s */
#define IDS_VERSION_MIN                 219 /* %s */
#define IDS_VERSION_EXACT               220 /* %s */
#define IDS_VERSION_RANGE               221 /* %s, %s */
#define IDS_VM_LIBRARY_LOAD_FAILED      222 /* %s, %d */
#define IDS_INIT_FAILED                 223
#define IDS_MODULE_INIT_FAILED          224

/* Texts for JNI error codes: id = IDS_JNI_ERR_BASE - code, for
   JNI_ERR (-1) .. JNI_EINVAL (-6). */
#define IDS_JNI_ERR_BASE                224
#define IDS_JNI_ERR_UNKNOWN             225 /* JNI_ERR       -1 */
#define IDS_JNI_ERR_DETACHED            226 /* JNI_EDETACHED -2 */
#define IDS_JNI_ERR_VERSION             227 /* JNI_EVERSION  -3 */
#define IDS_JNI_ERR_NOMEM               228 /* JNI_ENOMEM    -4 */
#define IDS_JNI_ERR_EXIST               229 /* JNI_EEXIST    -5 */
#define IDS_JNI_ERR_INVAL               230 /* JNI_EINVAL    -6 */

/* Modern runtimes */
#define IDS_WRONG_WORD_SIZE             240 /* %s needed, %s found, %s = library path */
#define IDS_WORD_SIZE_32                241
#define IDS_WORD_SIZE_64                242
#define IDS_VM_EXITED                   243 /* %d = exit code */
#define IDS_VM_ABORTED                  244
#define IDS_STACK_TOO_LARGE             245 /* %s = -Xss option, %s = word size, %d = bytes */
#define IDS_VM_CANNOT_READ_PATH         246 /* %s = the path */
#define IDS_JDK_JAVA_OPTIONS_REFUSED    247 /* %s = the option, as java words it */
#define IDS_ARG_FILE_NOT_OPENED         248 /* %s = the argfile, as java words it */
#define IDS_MODULES_NEED_JAVA_9         249 /* %s = main module, %s = runtime version, %s = library */
#define IDS_MODULE_NO_MAIN_CLASS        250 /* %s = module, twice */
#define IDS_PASSED_OVER                 251
#define IDS_PASSED_OVER_LINE            252 /* %s = version, %s = home, %s = reason */
#define IDS_PASSED_OVER_MORE            253 /* %d = how many more */
#define IDS_REASON_NO_MAXIMUM           254
#define IDS_REASON_ABOVE_MAXIMUM        255 /* %s = Maximum Version */
#define IDS_REASON_BELOW_MINIMUM        256 /* %s = Minimum Version */
#define IDS_REASON_NO_SERVER_VM         257
#define IDS_REASON_NO_VM                258
#define IDS_REASON_WORD_SIZE            259 /* %s = the runtime's word size, %s = ours */
#define IDS_REASON_JVM_SOURCE           260

#endif /* KINDLING_RESOURCE_H */
