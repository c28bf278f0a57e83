select a3from t
w'Brien', ''rdeBriea