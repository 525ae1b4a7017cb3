// A source in the machine's place that calls the screen, a layer above, with
// the function declared by hand so that no include shows the call.
namespace imglook {
void PresentScreen();
}  // namespace imglook

int main() {
    imglook::PresentScreen();
    return 0;
}
