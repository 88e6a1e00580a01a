#pragma once

// The writer of the sheets' kilometre images for the ride file. A page image is a 300-dpi A4 surface whose PNG
// encoding takes about as long as the evaluation of its kilometre, so the sheet stage encodes the images on worker
// threads while the next kilometre is evaluated and drawn. Without workers every image is written in the caller
// before Write returns and its failure raises there.
//
// The surfaces are lent by the writer: a sheet takes one, draws its kilometre on it and hands it back with the file
// name; once written it serves the next image of its size. At most `workers` images are being encoded and
// `workers` wait, so that memory stays within a few surfaces; a Write past that waits for a worker.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "grlib/drawing/DrawingOutput.h"

class VPageImageWriter
{
public:
    explicit VPageImageWriter(std::size_t workers = 0);
    // Waits for the images handed in and joins the workers; the errors not taken are dropped.
    ~VPageImageWriter();
    VPageImageWriter(const VPageImageWriter&) = delete;
    VPageImageWriter& operator=(const VPageImageWriter&) = delete;

    // An RGB24 surface of the size (device units, rounded), one written before when there is one; the caller paints
    // every pixel before drawing.
    VCairoSurface TakeSurface(double width, double height);
    // Writes the image as VImageOutput::WritePNG does; its context is dropped before the surface is encoded.
    void Write(VImageOutput image);
    // Waits until every image handed in is written; the workers stay for the next ones.
    void Wait();
    // The failures of the images written on workers since the last call, in the order of their writing; each is
    // the error VImageOutput::WritePNG raised.
    std::vector<std::exception_ptr> TakeErrors();

private:
    void Work();
    void WriteOne(VImageOutput& image) noexcept;
    void Start();

    const std::size_t workerCount;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<VImageOutput> waiting;
    std::size_t busy = 0;
    bool stopping = false;
    std::vector<VCairoSurface> spare;
    std::vector<std::exception_ptr> errors;
    std::vector<std::thread> workers;
};
