package cli;

import java.nio.file.Files;
import java.nio.file.Path;

// Counts the lines of the files named on the command line, which are
// relative to the folder it is started from, not to the tool's own folder.
public class Count {
    public static void main(String[] args) throws Exception {
        System.out.println("tool folder: " + System.getenv("KP_EXE_DIR"));
        for (String name : args) {
            // A missing file throws: the tool then ends with 1, as java would.
            long lines = Files.readAllLines(Path.of(name)).size();
            System.out.println(lines + " " + name);
        }
    }
}
