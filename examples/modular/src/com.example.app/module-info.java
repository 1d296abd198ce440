module com.example.app {
    requires com.example.greeter;
}
