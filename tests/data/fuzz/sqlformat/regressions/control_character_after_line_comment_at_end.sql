Du--
