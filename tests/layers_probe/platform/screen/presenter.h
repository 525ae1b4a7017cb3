// The screen, above os/.
