#pragma once
// ProgramDownloads: a program's download tasks and the receiver of their ends
// (ZNetImgDownLoadCenter), made together and ended in reverse order: the receiver
// unregisters before the downloader and its thread go. A program's composition root owns
// one for the life of the program.
#include "fetch/DownLoader.h"
#include "settings/core/NetImgDownLoadCenter.h"

#include <memory>

struct ProgramDownloads {
    explicit ProgramDownloads(const FetchOptions& options = FetchOptions())
        : downloader(CreateDownLoader(options)), center(*downloader)
    {
    }
    ProgramDownloads(const ProgramDownloads&) = delete;
    ProgramDownloads& operator=(const ProgramDownloads&) = delete;

    std::unique_ptr<IDownLoader> downloader;
    ZNetImgDownLoadCenter center;
};
