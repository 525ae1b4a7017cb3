// The program that each layer of the platform is linked into alone, with only
// the libraries below it: every object of the layer goes in, so a call that
// none of them defines (a call up the layers) stops the link.
int main() {
    return 0;
}
