// The stream area's library; its parts live in the files beside this one and in its sub-folders.
namespace ondrel::stream {
}
