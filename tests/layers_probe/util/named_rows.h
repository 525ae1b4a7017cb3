// util/, below os/.
