import java.time.Duration;
import java.time.LocalDate;
import java.time.format.DateTimeFormatter;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Collectors;
import java.util.stream.IntStream;
import javax.swing.DefaultListModel;
import javax.swing.table.DefaultTableModel;
import javax.swing.text.PlainDocument;
import javax.swing.tree.DefaultMutableTreeNode;
import javax.swing.tree.DefaultTreeModel;

// What a desktop application touches while its first window is made, headless:
// collections, streams, regex, java.time and Swing's models.
public class Sample {
    public static void main(String[] args) throws Exception {
        List<String> names = IntStream.range(0, 200).mapToObj(i -> "item-" + i).collect(Collectors.toList());
        Map<Integer, List<String>> byLength = names.stream().collect(Collectors.groupingBy(String::length));
        Map<String, Integer> sorted = new TreeMap<>();
        for (String name : names) sorted.put(name, name.hashCode());
        Pattern pattern = Pattern.compile("item-(\\d+)");
        int sum = 0;
        for (String name : names) {
            Matcher matcher = pattern.matcher(name);
            if (matcher.matches()) sum += Integer.parseInt(matcher.group(1));
        }
        String date = LocalDate.of(2024, 2, 29).plusDays(1).format(DateTimeFormatter.ISO_LOCAL_DATE);
        Duration duration = Duration.ofMinutes(90);
        DefaultListModel<String> list = new DefaultListModel<>();
        names.forEach(list::addElement);
        DefaultTableModel table = new DefaultTableModel(new Object[] {"name", "hash"}, 0);
        sorted.forEach((k, v) -> table.addRow(new Object[] {k, v}));
        DefaultMutableTreeNode rootNode = new DefaultMutableTreeNode("root");
        byLength.forEach((k, v) -> rootNode.add(new DefaultMutableTreeNode(k + ":" + v.size())));
        DefaultTreeModel tree = new DefaultTreeModel(rootNode);
        PlainDocument document = new PlainDocument();
        document.insertString(0, String.join(",", names.subList(0, 10)), null);
        Map<String, Object> summary = new HashMap<>();
        summary.put("sum", sum);
        summary.put("rows", table.getRowCount());
        summary.put("nodes", tree.getChildCount(rootNode));
        summary.put("list", list.size());
        summary.put("text", document.getLength());
        System.out.println(new ArrayList<>(new TreeMap<>(summary).entrySet()) + " " + date + " " + duration);
    }
}
