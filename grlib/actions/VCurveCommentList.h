#pragma once

// The user's own comments on curves, kept across sessions in a text file of one comment per line (the local code
// page, empty lines ignored). The list reads the file when it is made; each comment added goes to the file at once,
// merged with what the file holds then, under a lock of the file, and replaces the file in one step: two programs
// (or two lists) adding at once keep each other's comments, and a failed write keeps those the file had.

#include <filesystem>
#include <set>
#include <string>

class VCurveCommentList
{
public:
    // Every line of the file is a comment, whatever its length. A missing file gives an empty list; so does a file
    // that cannot be read to its end, told in the log and never written.
    explicit VCurveCommentList(std::filesystem::path file);
    VCurveCommentList(const VCurveCommentList&) = delete;
    VCurveCommentList& operator=(const VCurveCommentList&) = delete;

    // The ".curve_comments" file of the user's config folder.
    static std::filesystem::path DefaultFile();

    // Byte order of the stored texts.
    const std::set<std::string>& GetComments() const { return comments; }
    bool IsEmpty() const { return comments.empty(); }
    // A text there already is not added twice. The file's comments that other lists added meanwhile join the list;
    // a file that cannot be read or written is told in the log and left as it is, the comment kept in the list only.
    void Add(const std::wstring& comment);

private:
    std::filesystem::path file;
    std::set<std::string> comments;
    bool unread = false;
};
